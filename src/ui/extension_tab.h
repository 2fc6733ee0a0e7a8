#pragma once
// `ExtensionTab`: the environment dialog's seventh page "拡張", the settings of the features beyond
// the original program. Like the other pages it only shows the model and forwards the user's edits;
// the ranges and steps are the model's.
//
// Thread contract: main thread only.

#include "settings/setting_id.h"

#include <QWidget>

#include <vector>

class QButtonGroup;
class QSpinBox;

namespace tavy {

class SettingsModel;

class ExtensionTab : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionTab(SettingsModel& model, QWidget* parent = nullptr);

    // Every control shows the model's value.
    void showModel();

signals:
    // The user changed a setting here; the model already holds the new value.
    void edited();

private:
    struct Bound {
        SettingId id;
        QWidget* control;
        QButtonGroup* group = nullptr;
    };

    QWidget* edgeField();
    QSpinBox* counter(SettingId id, const QString& accessible_name, const QString& suffix);
    QWidget* optionalCounter(SettingId id, const QString& accessible_name, const QString& suffix);
    QWidget* radioGroup(SettingId id, const QString& title);
    QWidget* checkBox(SettingId id, const QString& caption);
    void edit(SettingId id, int value);

    SettingsModel& m_model;
    std::vector<Bound> m_bound;
};

} // namespace tavy
