// Freed blocks of one size kept for the next object of that size: the
// server makes and frees a Graphic object for every step of a walk over a
// drawing's graphics, and the general allocator would be a large part of
// that step's cost.  A freed block waits here, up to a bound, instead of going
// back to the general allocator.  Like the Graphic objects' registries the
// store is not thread-safe: the server's objects are used on one thread.
// Under AddressSanitizer every block comes from the general allocator and
// goes back to it, so that a use after free is still reported.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVAX_BLOCKS_UNRECYCLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NORVAX_BLOCKS_UNRECYCLED 1
#endif

namespace norvax {

// Blocks of kSize bytes, at most kKeep of them kept.
template <size_t kSize, size_t kKeep>
class BlockRecycler {
 public:
  // A block of kSize bytes, or null when memory runs out.
  static void* Take() noexcept {
    Store& s = TheStore();
    if (s.count > 0) return s.blocks[--s.count];
    return ::operator new(kSize, std::nothrow);
  }
  // Gives back a block Take() handed out (null is ignored).
  static void Give(void* block) noexcept {
    if (!block) return;
    Store& s = TheStore();
    if (s.count < kCapacity) {
      s.blocks[s.count++] = block;
      return;
    }
    ::operator delete(block);
  }
  // Blocks waiting in the store.
  static size_t Kept() noexcept { return TheStore().count; }

 private:
#ifdef NORVAX_BLOCKS_UNRECYCLED
  static constexpr size_t kCapacity = 0;
#else
  static constexpr size_t kCapacity = kKeep;
#endif
  struct Store {
    void* blocks[kKeep > 0 ? kKeep : 1];
    size_t count = 0;
  };
  // Trivially destructible, so never destroyed: an object freed while the
  // process ends still finds it.  It lives in the module's own data (not on
  // the heap), so that unloading the module leaves no block of its own.
  static_assert(std::is_trivially_destructible_v<Store>);
  static Store& TheStore() noexcept {
    static Store store;
    return store;
  }
};

}  // namespace norvax
