// rescomp: compiles resource scripts into a C++ source that registers the
// resources with the platform layer when the module is loaded.
//
// Script syntax, one statement per line ('#' starts a comment line):
//   STRING <id> "<text>"                 string-table entry
//   RCDATA <name> FILE "<path>"          raw data from a file (relative to the script)
//   RCDATA <name> "<text>"               raw data given inline (no terminator added)
//   RESOURCE <type> <name> FILE "<path>" any other type (DIALOG, ACCELERATORS, BITMAP, ...)
// Texts take the escapes \n \r \t \\ \" \0 and \xHH; a text may continue on
// the next line with a further quoted part ("a" "b").  Texts are bytes
// (code page 1252); the script itself should stay ASCII and spell others as \xHH.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Data {
  std::string type, name, bytes;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "rescomp: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one quoted text starting at s[i] == '"'; advances i past the closing quote.
std::string quoted(const std::string& s, size_t& i, const std::string& where) {
  std::string out;
  ++i;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') { out += c; continue; }
    if (i >= s.size()) fail(where, "dangling escape");
    char e = s[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        int h1 = i < s.size() ? hexval(s[i]) : -1;
        int h2 = i + 1 < s.size() ? hexval(s[i + 1]) : -1;
        if (h1 < 0 || h2 < 0) fail(where, "\\x needs two hex digits");
        out += static_cast<char>(h1 * 16 + h2);
        i += 2;
        break;
      }
      default: fail(where, std::string("unknown escape \\") + e);
    }
  }
  if (i >= s.size()) fail(where, "unterminated text");
  ++i;
  return out;
}

void skipws(const std::string& s, size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

std::string word(const std::string& s, size_t& i) {
  skipws(s, i);
  size_t b = i;
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(b, i - b);
}

std::string dirname(const std::string& p) {
  auto k = p.find_last_of('/');
  return k == std::string::npos ? std::string(".") : p.substr(0, k);
}

std::string readfile(const std::string& path, const std::string& where) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail(where, "cannot read " + path);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void emit_bytes(std::ostream& o, const std::string& b) {
  o << "{";
  for (size_t i = 0; i < b.size(); ++i) {
    if (i % 20 == 0) o << "\n  ";
    o << static_cast<unsigned>(static_cast<unsigned char>(b[i])) << ",";
  }
  o << "0}";
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path;
  std::vector<std::string> inputs;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "-o" && a + 1 < argc) out_path = argv[++a];
    else inputs.push_back(arg);
  }
  if (out_path.empty()) fail("rescomp", "usage: rescomp -o out.cpp script.rcs...");

  std::map<unsigned, std::string> strings;
  std::vector<Data> data;
  for (const auto& in : inputs) {
    std::string text = readfile(in, in);
    std::istringstream lines(text);
    std::string line, pending;
    int lineno = 0;
    std::vector<std::pair<int, std::string>> stmts;
    while (std::getline(lines, line)) {
      ++lineno;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t i = 0;
      skipws(line, i);
      if (i >= line.size() || line[i] == '#') continue;
      if (line[i] == '"' && !stmts.empty()) {  // continuation of the previous text
        stmts.back().second += "\n" + line;
        continue;
      }
      stmts.emplace_back(lineno, line);
    }
    for (auto& stmt : stmts) {
      // Plain references: clang before 16 cannot capture structured bindings.
      const int ln = stmt.first;
      const std::string& st = stmt.second;
      std::string where = in + ":" + std::to_string(ln);
      size_t i = 0;
      std::string kw = word(st, i);
      auto texts = [&](size_t& j) {
        std::string all;
        bool any = false;
        for (;;) {
          skipws(st, j);
          if (j >= st.size() || st[j] != '"') break;
          all += quoted(st, j, where);
          any = true;
        }
        if (!any) fail(where, "text expected");
        skipws(st, j);
        if (j < st.size()) fail(where, "unexpected characters after text");
        return all;
      };
      if (kw == "STRING") {
        std::string id = word(st, i);
        char* end = nullptr;
        unsigned long v = std::strtoul(id.c_str(), &end, 0);
        if (id.empty() || *end || v > 0xFFFF) fail(where, "bad string id " + id);
        if (strings.count(v)) fail(where, "string id " + id + " given twice");
        strings[v] = texts(i);
      } else if (kw == "RCDATA" || kw == "RESOURCE") {
        Data d;
        d.type = kw == "RCDATA" ? "RCDATA" : word(st, i);
        d.name = word(st, i);
        if (d.name.empty()) fail(where, "resource name expected");
        size_t save = i;
        std::string maybe = word(st, i);
        if (maybe == "FILE") {
          std::string rel = texts(i);
          std::string path = rel.size() && rel[0] == '/' ? rel : dirname(in) + "/" + rel;
          d.bytes = readfile(path, where);
        } else {
          i = save;
          d.bytes = texts(i);
        }
        data.push_back(d);
      } else {
        fail(where, "unknown statement " + kw);
      }
    }
  }

  std::ostringstream o;
  o << "// Generated by rescomp. Do not edit.\n#include \"win/resource_registry.h\"\n\nnamespace {\n";
  int k = 0;
  for (auto& [id, s] : strings) {
    o << "const char kS" << k++ << "[] = ";
    emit_bytes(o, s);
    o << ";\n";
  }
  k = 0;
  for (auto& d : data) {
    o << "const unsigned char kD" << k++ << "[] = ";
    emit_bytes(o, d.bytes);
    o << ";\n";
  }
  o << "const qv::res::StringEntry kStrings[] = {\n";
  k = 0;
  for (auto& [id, s] : strings) o << "  {" << id << "u, kS" << k++ << ", " << s.size() << "u},\n";
  o << "  {0u, nullptr, 0u}};\n";
  o << "const qv::res::DataEntry kData[] = {\n";
  k = 0;
  for (auto& d : data)
    o << "  {\"" << d.type << "\", \"" << d.name << "\", kD" << k++ << ", " << d.bytes.size() << "u},\n";
  o << "  {nullptr, nullptr, nullptr, 0u}};\n";
  o << "const qv::res::ModuleResources kResources = {kStrings, " << strings.size() << "u, kData, "
    << data.size() << "u};\n";
  o << "struct Registration {\n  Registration() { qv::res::RegisterModuleResources(&kResources); }\n"
       "  ~Registration() { qv::res::UnregisterModuleResources(&kResources); }\n} registration;\n";
  o << "}  // namespace\n";

  std::string result = o.str();
  std::ifstream old(out_path, std::ios::binary);
  if (old) {
    std::ostringstream ss;
    ss << old.rdbuf();
    if (ss.str() == result) return 0;
  }
  std::ofstream f(out_path, std::ios::binary);
  f << result;
  return f ? 0 : 1;
}
