// Locales built for a test with localedef into a folder of its own, for LOCPATH: the machine needs
// only their sources (Debian's "locales" package), not the locales installed.
#pragma once

#include "kodrin_test.h"

#include <string>
#include <vector>

namespace kodrin::test {

class LocaleFolder {
public:
    // Each locale named as LANG spells it, "de_DE.UTF-8" or "ja_JP.EUC-JP": the source before the
    // dot, the character map after it. All are built side by side, since each takes a while.
    explicit LocaleFolder(const std::vector<std::string>& names);

    // For LOCPATH.
    const std::string& path() const { return m_dir.path(); }
    // Empty when every locale was built; otherwise which ones failed.
    const std::string& error() const { return m_error; }

private:
    TempDir m_dir;
    std::string m_error;
};

} // namespace kodrin::test
