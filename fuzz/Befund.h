#pragma once
// What a fuzz target holds to beyond not crashing; a breach stops the fuzzer like a crash,
// and the input lands among the findings.
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace zv::fuzz {

[[noreturn]] inline void befund(const char* ziel, const QString& was) {
  std::fprintf(stderr, "%s: %s\n", ziel, was.toUtf8().constData());
  std::abort();
}

}  // namespace zv::fuzz
