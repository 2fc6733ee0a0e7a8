/*
 * Lays out exclusive radio buttons column by column in a captioned box, each with its list
 * position as id. Clicks and program changes both end in one signal carrying the new index.
 */
#include "ui/radio_group.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QRadioButton>

namespace tavy {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setVerticalSpacing(1);
    // Rounds up: 5 items in 2 columns give 3 rows, and item 3 lands in row 0, column 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setAccessibleName(items[i]);
        m_buttons.addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    connect(&m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A switch toggles two buttons; only the newly checked one is reported.
        if (checked) emit changed(id);
    });
}

void RadioGroup::setItemIndex(int index) {
    if (index == itemIndex()) return;
    if (QAbstractButton* button = m_buttons.button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: clear the exclusive group's choice.
    m_buttons.setExclusive(false);
    if (QAbstractButton* current = m_buttons.checkedButton()) current->setChecked(false);
    m_buttons.setExclusive(true);
    // The lambda drops unchecking, so -1 must be announced here.
    emit changed(-1);
}

} // namespace tavy
