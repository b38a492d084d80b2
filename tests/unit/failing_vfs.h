// An SQLite file system that refuses writes on demand, as a full disk does:
// while `full` is set every write and truncation answers SQLITE_FULL. It wraps
// the default file system and is made the default while it lives, so the code
// under test opens its files through it without knowing.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace pm::test {

// SQLite keeps the address of vfs_, and open files point back into this object, so it can be
// neither copied nor moved and must outlive every connection opened through it. Each open builds a
// File around the real one. Calls arriving at the File are forwarded to the real file, except that
// writes and truncations ask refuse first.
class FailingVfs {
 public:
  FailingVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "failing";
    // SQLite allocates this many bytes per open file, so one block holds a File followed directly
    // by the real file system's own object.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FailingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering a file system that is already registered is allowed and makes it the default
    // again.
    sqlite3_vfs_register(real_, 1);
  }
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

  std::atomic<bool> full{false};
  // Refused truncations count here too, and nothing resets the count.
  std::atomic<int> refused{0};  // writes refused so far

 private:
  struct File {
    // Must stay the first member: SQLite passes a sqlite3_file pointer, which the callbacks cast
    // back to File.
    sqlite3_file base;
    FailingVfs* owner;
    sqlite3_file* real;
  };

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    auto* self = static_cast<FailingVfs*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    f->owner = self;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
    f->base.pMethods = nullptr;
    const int rc = self->real_->xOpen(self->real_, name, f->real, flags, out_flags);
    // Tests the methods rather than rc, because SQLite calls xClose even after a failed open if
    // pMethods is set. Such a file still needs the wrapper so that its real half gets closed.
    if (f->real->pMethods == nullptr) return rc;
    // Zero means the table is still unfilled. The first opened file supplies it, iVersion
    // included, and later opens reuse it. The lambdas capture nothing, as plain function pointers
    // require, and find their file through inner.
    if (self->methods_.iVersion == 0) {
      self->methods_ = *f->real->pMethods;
      self->methods_.xClose = [](sqlite3_file* p) { return inner(p)->pMethods->xClose(inner(p)); };
      self->methods_.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) { return inner(p)->pMethods->xRead(inner(p), b, n, o); };
      self->methods_.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
        // Returns before the real file is touched, so a refused write leaves its bytes as they
        // were.
        if (refuse(p)) return SQLITE_FULL;
        return inner(p)->pMethods->xWrite(inner(p), b, n, o);
      };
      self->methods_.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
        if (refuse(p)) return SQLITE_FULL;
        return inner(p)->pMethods->xTruncate(inner(p), size);
      };
      self->methods_.xSync = [](sqlite3_file* p, int fl) { return inner(p)->pMethods->xSync(inner(p), fl); };
      self->methods_.xFileSize = [](sqlite3_file* p, sqlite3_int64* s) { return inner(p)->pMethods->xFileSize(inner(p), s); };
      self->methods_.xLock = [](sqlite3_file* p, int l) { return inner(p)->pMethods->xLock(inner(p), l); };
      self->methods_.xUnlock = [](sqlite3_file* p, int l) { return inner(p)->pMethods->xUnlock(inner(p), l); };
      self->methods_.xCheckReservedLock = [](sqlite3_file* p, int* r) { return inner(p)->pMethods->xCheckReservedLock(inner(p), r); };
      self->methods_.xFileControl = [](sqlite3_file* p, int op, void* a) { return inner(p)->pMethods->xFileControl(inner(p), op, a); };
      self->methods_.xSectorSize = [](sqlite3_file* p) { return inner(p)->pMethods->xSectorSize(inner(p)); };
      self->methods_.xDeviceCharacteristics = [](sqlite3_file* p) { return inner(p)->pMethods->xDeviceCharacteristics(inner(p)); };
      if (self->methods_.iVersion >= 2) {
        self->methods_.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
          return inner(p)->pMethods->xShmMap(inner(p), pg, sz, ext, out);
        };
        self->methods_.xShmLock = [](sqlite3_file* p, int off, int n, int fl) { return inner(p)->pMethods->xShmLock(inner(p), off, n, fl); };
        self->methods_.xShmBarrier = [](sqlite3_file* p) { inner(p)->pMethods->xShmBarrier(inner(p)); };
        self->methods_.xShmUnmap = [](sqlite3_file* p, int del) { return inner(p)->pMethods->xShmUnmap(inner(p), del); };
      }
      if (self->methods_.iVersion >= 3) {
        self->methods_.xFetch = [](sqlite3_file* p, sqlite3_int64 o, int n, void** out) { return inner(p)->pMethods->xFetch(inner(p), o, n, out); };
        self->methods_.xUnfetch = [](sqlite3_file* p, sqlite3_int64 o, void* b) { return inner(p)->pMethods->xUnfetch(inner(p), o, b); };
      }
    }
    f->base.pMethods = &self->methods_;
    return rc;
  }
  static sqlite3_file* inner(sqlite3_file* p) { return reinterpret_cast<File*>(p)->real; }
  static bool refuse(sqlite3_file* p) {
    FailingVfs* owner = reinterpret_cast<File*>(p)->owner;
    if (!owner->full) return false;
    ++owner->refused;
    return true;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
};

}  // namespace pm::test
