#pragma once
// SQLite's memory for the fuzz targets, from pools of size classes. Debian builds SQLite
// without its own small-block cache, so every statement prepared costs hundreds of calls to
// the sanitizer's allocator; from a pool they cost a list operation. The sanitizer still
// watches: a block's header and a free block are poisoned, so that a read before a block or
// after its release by instrumented code is reported as before.
#include <sqlite3.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The pool is the harness's, not the program's: without coverage its branches neither cost
// a callback each nor count as features of an input.
#define ZV_OHNE_ABDECKUNG __attribute__((no_sanitize("coverage")))

namespace zv::fuzz::sqlitespeicher {

inline constexpr int Klassen = 10;  // 16 bytes to 8 KB
inline constexpr std::size_t Kopf = 16;
inline constexpr std::size_t Block = std::size_t(1) << 20;

// SQLite's allocator must be safe across threads, but only the harness's thread uses SQLite:
// the lock is never contended, so an atomic flag serves instead of a call through the
// sanitizer's mutex interceptor.
struct Sperre {
  std::atomic_flag belegt;
  ZV_OHNE_ABDECKUNG void lock() {
    while (belegt.test_and_set(std::memory_order_acquire)) {
    }
  }
  ZV_OHNE_ABDECKUNG void unlock() { belegt.clear(std::memory_order_release); }
};

struct Pool {
  Sperre m;
  void* frei[Klassen] = {};
  char* rest = nullptr;
  std::size_t restGroesse = 0;
};

ZV_OHNE_ABDECKUNG inline Pool& pool() {
  static Pool p;
  return p;
}

ZV_OHNE_ABDECKUNG inline int klasse(std::size_t n) {
  int k = 0;
  for (std::size_t g = 16; g < n; g <<= 1) ++k;
  return k;
}
ZV_OHNE_ABDECKUNG inline std::size_t groesse(int k) { return std::size_t(16) << k; }

// The header and free blocks are poisoned; only these functions touch them.
__attribute__((no_sanitize("address", "coverage"))) inline std::uint64_t kopfLesen(const void* p) {
  std::uint64_t v;
  std::memcpy(&v, static_cast<const char*>(p) - Kopf, sizeof v);
  return v;
}
__attribute__((no_sanitize("address", "coverage"))) inline void kopfSchreiben(void* p, std::uint64_t v) {
  std::memcpy(static_cast<char*>(p) - Kopf, &v, sizeof v);
}
__attribute__((no_sanitize("address", "coverage"))) inline void* naechster(void* p) {
  void* n;
  std::memcpy(&n, p, sizeof n);
  return n;
}
__attribute__((no_sanitize("address", "coverage"))) inline void naechsterSetzen(void* p, void* n) { std::memcpy(p, &n, sizeof n); }

// The header holds the class, or for a large block its size plus Klassen.
ZV_OHNE_ABDECKUNG inline void* holen(int n) {
  if (n <= 0) return nullptr;
  const std::size_t wunsch = std::size_t(n);
  if (wunsch > groesse(Klassen - 1)) {
    char* r = static_cast<char*>(std::malloc(wunsch + Kopf));
    if (!r) return nullptr;
    void* p = r + Kopf;
    kopfSchreiben(p, Klassen + wunsch);
    ASAN_POISON_MEMORY_REGION(r, Kopf);
    return p;
  }
  const int k = klasse(wunsch);
  Pool& pl = pool();
  std::lock_guard lock(pl.m);
  void* p = pl.frei[k];
  if (p) {
    pl.frei[k] = naechster(p);
  } else {
    const std::size_t schritt = groesse(k) + Kopf;
    if (pl.restGroesse < schritt) {
      pl.rest = static_cast<char*>(std::malloc(Block));  // never returned: the pool lives as long as the run
      if (!pl.rest) return nullptr;
      pl.restGroesse = Block;
      ASAN_POISON_MEMORY_REGION(pl.rest, Block);
    }
    p = pl.rest + Kopf;
    pl.rest += schritt;
    pl.restGroesse -= schritt;
    kopfSchreiben(p, std::uint64_t(k));
  }
  ASAN_UNPOISON_MEMORY_REGION(p, groesse(k));
  return p;
}

ZV_OHNE_ABDECKUNG inline int blockGroesse(void* p) {
  const std::uint64_t v = kopfLesen(p);
  return int(v < Klassen ? groesse(int(v)) : v - Klassen);
}

ZV_OHNE_ABDECKUNG inline void freigeben(void* p) {
  if (!p) return;
  const std::uint64_t v = kopfLesen(p);
  if (v >= Klassen) {
    char* r = static_cast<char*>(p) - Kopf;
    ASAN_UNPOISON_MEMORY_REGION(r, Kopf);
    std::free(r);
    return;
  }
  const int k = int(v);
  ASAN_POISON_MEMORY_REGION(p, groesse(k));
  Pool& pl = pool();
  std::lock_guard lock(pl.m);
  naechsterSetzen(p, pl.frei[k]);
  pl.frei[k] = p;
}

ZV_OHNE_ABDECKUNG inline void* neuGroesse(void* p, int n) {
  void* q = holen(n);
  if (q && p) {
    std::memcpy(q, p, std::size_t(std::min(blockGroesse(p), n)));
    freigeben(p);
  }
  return q;
}

ZV_OHNE_ABDECKUNG inline int aufrunden(int n) {
  return std::size_t(n) > groesse(Klassen - 1) ? (n + 7) & ~7 : int(groesse(klasse(std::size_t(n))));
}

// Before the first connection opens; afterwards SQLite refuses and keeps its own allocator.
inline bool einrichten() {
  static const sqlite3_mem_methods methoden{
      holen, freigeben, neuGroesse, blockGroesse, aufrunden,
      [](void*) { return SQLITE_OK; }, [](void*) {}, nullptr};
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methoden) == SQLITE_OK &&
         sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

}  // namespace zv::fuzz::sqlitespeicher
