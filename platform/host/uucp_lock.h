// UUCP lock files, the convention serial programs on Linux share: LCK..ttyUSB0 in the
// lock folder holds the owner's process id in HDB format ("%10d\n"). A lock whose
// process is gone is stale and taken over; a lock folder that is missing or not ours
// to write is passed over, since the lock is a courtesy and flock/TIOCEXCL still hold.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kUucpLockDir = "/var/lock";

// The lock's device name as minicom and lockdev make it: the path below /dev with each
// '/' as '_' (/dev/pts/24 is pts_24, /dev/ttyUSB0 ttyUSB0); the file name elsewhere.
std::string LockDeviceName(const std::string& device);

class UucpLock {
 public:
  enum class Result { kTaken, kHeldByOther, kPassedOver };

  // Locks the device with file name deviceName (ttyUSB0) in lockDir.
  Result Take(const std::string& lockDir, const std::string& deviceName);
  // Removes the lock file this object created, if any.
  void Release();
  // The process that holds the lock after kHeldByOther.
  int OwnerPid() const { return ownerPid_; }

 private:
  std::string path_;  // of the lock file we created; empty when none
  int ownerPid_ = 0;
};

}  // namespace platform
