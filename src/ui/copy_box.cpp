/*
 * Collects what a receive practice sent and what the user typed, then scores one against the
 * other. A practice runs through practiceStarted(), addSent() for its characters and
 * practiceEnded(), which scores at once, waits for the button, or drops a practice whose
 * characters are unknown. Two members carry the state: m_collecting is true while the practice
 * runs, and m_record holds a value from the start until the practice is scored or dropped. score()
 * empties m_record before it emits scored(), so one practice gives at most one record.
 */
#include "ui/copy_box.h"

#include "history/copy_results.h"
#include "practice/practice_memo.h"
#include "training/copy_check.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tavy {
namespace {

constexpr int kMsPerSecond = 1000;

// An error stays readable without colour: underlined and bold as well as red.
QString marked(const QString& text) {
    return QStringLiteral("<span style=\"color:#c00000; text-decoration:underline; "
                          "font-weight:bold\">%1</span>")
        .arg(text);
}

// A character missing from one side, where its place is shown.
const QString kMissing = QStringLiteral("＿");

// One row of the alignment: the sent characters or the copied ones, the errors marked.
QString alignedRow(const CopyCheck& check, const std::string& text, bool sent_side) {
    QString row;
    for (const EditStep& step : check.steps) {
        // An Insertion has no sent character and a Deletion no copied one, so that side shows the
        // placeholder and both rows keep the same number of places. With the B of ABC left out,
        // the sent row reads ABC with B marked, and the copied row A＿C with the placeholder
        // marked.
        const bool here =
            sent_side ? step.kind != EditKind::Insertion : step.kind != EditKind::Deletion;
        const CheckChar* c = nullptr;
        if (here) c = sent_side ? &check.sent[step.sent] : &check.copy[step.copy];
        // Escaping keeps a typed < or & from being read as markup by setHtml().
        const QString shown =
            c ? QString::fromStdString(checkCharText(*c, text)).toHtmlEscaped() : kMissing;
        if (step.kind == EditKind::Match)
            row += shown == QStringLiteral(" ") ? QStringLiteral("&nbsp;") : shown;
        else if (c && isCheckSpace(c->key))
            row += marked(QStringLiteral("&nbsp;"));
        else
            row += marked(shown);
    }
    return row;
}

} // namespace

CopyBox::CopyBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CopyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);

    auto* caption = new QLabel(QStringLiteral("受信した文字(&C):"), this);
    layout->addWidget(caption);
    m_copy = new QPlainTextEdit(this);
    m_copy->setObjectName(QStringLiteral("CopyBox"));
    m_copy->setAccessibleName(QStringLiteral("受信した文字"));
    m_copy->setPlaceholderText(QStringLiteral("聞き取った文字をここに入力します"));
    // Tab moves the focus on instead of putting a tab character into the copy.
    m_copy->setTabChangesFocus(true);
    // Kana typed through the input method, during the practice too.
    m_copy->setAttribute(Qt::WA_InputMethodEnabled, true);
    caption->setBuddy(m_copy);
    layout->addWidget(m_copy, 2);

    m_checkButton = new QPushButton(QStringLiteral("採点"), this);
    m_checkButton->setObjectName(QStringLiteral("CopyCheckBtn"));
    m_checkButton->setAccessibleName(QStringLiteral("採点"));
    m_checkButton->setEnabled(false);
    connect(m_checkButton, &QPushButton::clicked, this, &CopyBox::score);
    layout->addWidget(m_checkButton);

    m_result = new QTextBrowser(this);
    m_result->setObjectName(QStringLiteral("CopyResult"));
    m_result->setAccessibleName(QStringLiteral("採点結果"));
    m_result->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_result, 1);
}

// Replaces the record and clears both texts, so an earlier practice that was never scored is lost
// here.
void CopyBox::practiceStarted(PracticeRecord draft, bool sent_known) {
    m_record = std::move(draft);
    m_sent.clear();
    m_sentKnown = sent_known;
    m_collecting = true;
    m_copy->clear();
    m_result->clear();
    m_checkButton->setEnabled(false);
}

void CopyBox::addSent(std::uint32_t w) {
    if (!m_collecting) return;
    // In capitals whatever the display mode, as the practice sent them.
    m_sent += PracticeMemo::render(w, kDispUpper).text;
}

void CopyBox::practiceEnded(std::int64_t duration_ms) {
    if (!m_collecting) return;
    m_collecting = false;
    // m_record holds a value here: practiceStarted() fills it when it sets m_collecting, and
    // score() does nothing while m_collecting is true.
    m_record->duration_ms = duration_ms;
    if (!m_sentKnown) {
        m_record.reset();
        m_result->setPlainText(
            QStringLiteral("符号（・－）で表示した練習は採点できません。表示モードを文字にしてく"
                           "ださい。"));
        return;
    }
    // Text of nothing but white space counts as no copy. m_record is kept, so that the button can
    // still score it.
    if (m_copy->toPlainText().trimmed().isEmpty()) {
        m_checkButton->setEnabled(true);
        m_result->setPlainText(QStringLiteral("入力が終わったら「採点」を押してください。"));
        return;
    }
    score();
}

void CopyBox::score() {
    if (!m_record || m_collecting) return;
    PracticeRecord record = std::move(*m_record);
    m_record.reset();
    m_checkButton->setEnabled(false);

    const std::string copy = m_copy->toPlainText().toStdString();
    // A duration of 0 or less is passed on as no time at all; 90500 ms become 90.5 seconds.
    const std::optional<double> seconds =
        record.duration_ms > 0 ? std::optional<double>(double(record.duration_ms) / kMsPerSecond)
                               : std::nullopt;
    const CopyCheck check = checkCopy(m_sent, copy, seconds);
    showScore(check, copy);

    record.sent = QString::fromStdString(m_sent);
    record.copy = QString::fromStdString(copy);
    record.achieved_cpm = check.chars_per_minute;
    record.results = charResultsOf(check, m_sent, copy);
    emit scored(record, check.accuracy_percent);
}

void CopyBox::showScore(const CopyCheck& check, const std::string& copy) {
    QString figures = QStringLiteral("正確さ %1 %（送信 %2 字：誤り %3・抜け %4・余分 %5）")
                          .arg(check.accuracy_percent, 0, 'f', 1)
                          .arg(check.sent_chars)
                          .arg(check.substitutions)
                          .arg(check.deletions)
                          .arg(check.insertions);
    if (check.chars_per_minute)
        figures += QStringLiteral("<br>速さ 毎分 %1 字").arg(*check.chars_per_minute, 0, 'f', 1);
    // This arg() fills its three places in one pass, so a %1 or %2 typed by the user stays as text
    // and is not taken for a place to fill.
    m_result->setHtml(
        QStringLiteral("<p>%1</p><p style=\"white-space:pre-wrap\">送信：%2<br>"
                       "受信：%3</p>")
            .arg(figures, alignedRow(check, m_sent, true), alignedRow(check, copy, false)));
}

} // namespace tavy
