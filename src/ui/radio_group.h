#pragma once
// A radio group as the main window uses it: a captioned box of exclusive items in one or more
// columns, with an index (-1 when none is chosen) and a `changed` signal that fires whenever the
// index actually changes, whether the user clicked or the program set it.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace tavy {

class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int itemIndex() const { return m_buttons.checkedId(); }
    void setItemIndex(int index);
    int itemCount() const { return static_cast<int>(m_buttons.buttons().size()); }

signals:
    void changed(int index);

private:
    QButtonGroup m_buttons;
};

} // namespace tavy
