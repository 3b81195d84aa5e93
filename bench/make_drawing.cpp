// bench-drawing ENTITIES VERSION OUT.jww [heavy] : writes a generated drawing for the
// benchmarks, the project's own mix or the heavy one.
// bench-drawing --tile SOURCE.jww ENTITIES VERSION OUT.jww : writes a real drawing's entities
// repeated to about ENTITIES.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/generate.h"
#include "worker/WorkFolder.h"

int main(int argc, char** argv) {
  const bool tile = argc == 6 && std::strcmp(argv[1], "--tile") == 0;
  const bool heavy = argc == 5 && std::strcmp(argv[4], "heavy") == 0;
  if (!tile && !heavy && argc != 4) {
    std::fprintf(stderr,
                 "usage: bench-drawing ENTITIES VERSION OUT.jww [heavy]\n"
                 "       bench-drawing --tile SOURCE.jww ENTITIES VERSION OUT.jww\n");
    return 2;
  }
  char** a = tile ? argv + 2 : argv;  // a[1] ENTITIES, a[2] VERSION, a[3] OUT
  const size_t n = std::strtoull(a[1], nullptr, 10);
  const int ver = std::atoi(a[2]);
  const char* out = a[3];
  worker::TWorkFolder pictures = worker::TWorkFolder::Private();
  jww::TJwwData doc;
  if (tile) {
    jww::TJwwData source;
    if (!source.FileIn(argv[2])) {
      std::fprintf(stderr, "bench-drawing: %s: %s\n", argv[2], source.FailureText().c_str());
      return 1;
    }
    doc = bench::Tile(source, n);
  } else {
    doc = heavy ? bench::GenerateHeavy(n, ver, pictures.Path())
                : bench::Generate(n, ver, pictures.Path());
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  const bool ok = doc.FileOut(out, ver);
  if (!ok) std::fprintf(stderr, "bench-drawing: %s\n", doc.FailureText().c_str());
  doc.BindImageDeleteFile();
  return ok ? 0 : 1;
}
