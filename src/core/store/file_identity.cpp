#include "core/store/file_identity.h"

#include "core/platform/platform.h"

namespace qm {

namespace {

constexpr int64_t kSettleNs = 2'000'000'000;

}  // namespace

std::string IdentityText(const FileIdentity& file) {
  return std::to_string(file.Size) + ' ' + std::to_string(file.MtimeNs) + ' ' +
         std::to_string(file.Inode) + ' ' + std::to_string(file.Device) + ' ' +
         std::to_string(file.CtimeNs);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const std::optional<FileStamp> stamp = StampOf(path);
  if (!stamp) return std::nullopt;
  return FileIdentity{stamp->size, stamp->modifiedNs, stamp->inode, stamp->device,
                      stamp->changedNs};
}

bool IsSettled(const FileIdentity& file) {
  const int64_t age = FileClockNowNs() - file.MtimeNs;
  return age >= kSettleNs;
}

}  // namespace qm
