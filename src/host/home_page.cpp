#include "host/home_page.h"

#include <QString>
#include <QUrl>

namespace tavy {

QUrl homePageUrl(const std::string& exe_dir) {
    return QUrl::fromLocalFile(QString::fromStdString(exe_dir + std::string(kHomePageFile)));
}

} // namespace tavy
