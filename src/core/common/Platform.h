#pragma once
// What differs between the platforms: where the shared data folder lies and how the
// running processes are listed.
#include "common/Services.h"

namespace zv {

// Folder for the database and its companions ("Qel_ZV_Data"), without trailing separator.
QString datenOrdnerDerPlattform();

// Linux: /proc/<pid>/exe (or comm where that cannot be read); Windows builds would
// use the toolhelp snapshot.
class SystemProcessScan : public ProcessScan {
 public:
  QStringList imageNames() const override;
};

}  // namespace zv
