#include "ui/t_env.h"

#include "host/environment.h"
#include "settings/settings_model.h"

namespace tavy {

TEnv::TEnv(QWidget* parent)
    : QDialog(parent), m_messages(parent), m_model(openEnvironment(std::nullopt, m_messages)) {
    setObjectName("Env");
}

TEnv::~TEnv() = default;

int TEnv::ShowModal() {
    return QDialog::Rejected;
}

} // namespace tavy
