// The structural check run on every compound file before it is parsed:
// header fields in range, every sector chain (FAT, directory, mini FAT,
// mini stream and each stream) inside the file and free of loops, stream
// sizes covered by their chains, and a directory tree without cycles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::ole {

// True when the bytes hold a compound file whose tables can be followed
// safely.
bool CompoundFileIsSound(const uint8_t* data, size_t size);

}  // namespace qv::ole
