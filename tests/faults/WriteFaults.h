// The write-fault shim (WriteFaultShim.cpp): a library of ours that makes one write of the
// process fail, as a full disk or a failing disk would. A program under test gets it through
// LD_PRELOAD and arms it from its environment:
//   KX_FAULT_FOLDER  only files under this folder count (their writes and flushes)
//   KX_FAULT_NTH     the counted operation that fails (1 is the first; 0 or unset: none)
//   KX_FAULT_ERRNO   ENOSPC (the default) or EIO
//   KX_FAULT_FULL_WHILE  a file: while it exists, every operation under the folder fails,
//                    SQLite's files included, as on a disk that filled up; the test makes and
//                    removes the file to fill and free the disk while the program runs
//   KX_FAULT_NO_SPACE_WHILE  a file: while it exists, the free space of the folder's disk
//                    (statvfs of the folder, or of a folder above it such as its mount point)
//                    is none, though writes still go through: a disk below the program's
//                    warning level
// A test that links it arms it with these functions instead. Counted operations are write,
// pwrite, writev, pwritev, fsync and fdatasync on a file or folder under the folder; SQLite's
// files (.db and their journals) are left alone, their durability being SQLite's own.
#pragma once

extern "C" {

// Counts from now on under folder; the nth operation fails with error (0: none fails).
void kxFaultArm(const char* folder, long nth, int error);
void kxFaultDisarm();
// Operations counted since the last arming.
long kxFaultCounted();
// Operations made to fail since the process started.
long kxFaultInjected();
}
