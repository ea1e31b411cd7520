#include "DialogBuilder.h"

#include "DialogUnits.h"
#include "Icon134.h"
#include "LineIndicator.h"
#include "LinkLabel.h"
#include "Resource.h"
#include "TemplateComboBox.h"
#include "WrappingButton.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QValidator>
#include <algorithm>

namespace quillon {

namespace {

// Digits-only and upper-case single-line edits: typed and pasted text alike.
class EditStyleValidator : public QValidator {
public:
    EditStyleValidator(bool digitsOnly, bool upperCase, QObject* parent)
        : QValidator(parent), m_digitsOnly(digitsOnly), m_upperCase(upperCase) {}

    State validate(QString& input, int&) const override {
        if (m_upperCase) input = input.toUpper();
        if (m_digitsOnly && std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return Invalid;
        return Acceptable;
    }

private:
    bool m_digitsOnly;
    bool m_upperCase;
};

// An icon static shows its icon at the desktop's large icon size and takes
// that size, whatever its template rectangle says.
QSize iconStaticSize(const QWidget* w) {
    const int side = w->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, w);
    return QSize(side, side);
}

QIcon iconResource(int id) {
    return id == IDI_MAIN ? icon134() : QIcon();
}

QWidget* createDefault(const ControlTemplate& c, QWidget* parent) {
    switch (c.kind) {
    case ControlKind::PushButton:
        if (c.style & kMultiLine) return new WrappingButton(parent);
        return new QPushButton(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::GroupBox:
        return new QGroupBox(parent);
    case ControlKind::Link:
        return new LinkLabel(parent);
    case ControlKind::Label:
    case ControlKind::Icon:
        return new QLabel(parent);
    case ControlKind::Edit:
        if (c.style & kMultiLine) return new QPlainTextEdit(parent);
        return new QLineEdit(parent);
    case ControlKind::ComboBox:
        return new TemplateComboBox(parent);
    case ControlKind::Frame:
        return new QFrame(parent);
    case ControlKind::Indicator:
        return new LineIndicator(parent);
    }
    return new QWidget(parent);
}

void applyText(QWidget* w, const ControlTemplate& c) {
    const QString text = QString::fromUtf8(c.text);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (c.kind == ControlKind::Icon) {
            label->setPixmap(iconResource(text.toInt()).pixmap(iconStaticSize(w), w->devicePixelRatioF()));
        } else if (c.kind == ControlKind::Link) {
            label->setTextFormat(Qt::RichText);
            label->setText(linkRichText(text));
            label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            label->setOpenExternalLinks(false);
            label->setFocusPolicy(Qt::StrongFocus);
        } else {
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            // A static text wraps inside its rectangle rather than running past it.
            label->setWordWrap(true);
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (!text.isEmpty()) line->setText(text);
    } else if (auto* lamp = qobject_cast<LineIndicator*>(w)) {
        lamp->setText(text);
    }
}

void applyStyle(QWidget* w, const ControlTemplate& c) {
    const unsigned s = c.style;
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // As in any dialog, a push button with the focus takes Enter and is
        // drawn as the default meanwhile; elsewhere Enter goes to the
        // template's default button.
        button->setAutoDefault(true);
        button->setDefault((s & kDefaultButton) != 0);
    }
    if (auto* combo = qobject_cast<TemplateComboBox*>(w)) combo->setSorted((s & kSorted) != 0);
    if (auto* group = qobject_cast<QGroupBox*>(w)) group->setFlat((s & kFlat) != 0);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        auto* sorted = qobject_cast<TemplateComboBox*>(w);
        for (const char* item : c.items) {
            if (sorted)
                sorted->addString(QString::fromUtf8(item));
            else
                combo->addItem(QString::fromUtf8(item));
        }
        // Items are there to choose from; none is chosen until the dialog says so.
        combo->setCurrentIndex(-1);
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (s & (kDigitsOnly | kUpperCase))
            line->setValidator(new EditStyleValidator((s & kDigitsOnly) != 0, (s & kUpperCase) != 0, line));
        if (s & kRightAlign)
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (s & kCentre)
            line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->setVerticalScrollBarPolicy((s & kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy((s & kHScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    // A control class that is read-only by nature (the receive view) has no such property.
    if (c.kind == ControlKind::Edit && (s & kReadOnly) && w->metaObject()->indexOfProperty("readOnly") >= 0)
        w->setProperty("readOnly", true);

    switch (c.kind) {
    case ControlKind::GroupBox:
        // Group boxes are drawn over the controls they frame (they come later
        // in the template); clicks must reach those controls.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        w->lower();
        break;
    case ControlKind::Label:
    case ControlKind::Icon:
        w->setFocusPolicy(Qt::NoFocus);
        break;
    case ControlKind::Frame:
        if (auto* frame = qobject_cast<QFrame*>(w)) {
            frame->setFrameShape(QFrame::Box);
            frame->setLineWidth(1);
            QPalette p = frame->palette();
            p.setColor(QPalette::WindowText, Qt::black);
            frame->setPalette(p);
        }
        w->setFocusPolicy(Qt::NoFocus);
        break;
    default:
        break;
    }

    if (s & kDisabled) w->setEnabled(false);
    if (s & kHidden) w->setHidden(true);
}

}  // namespace

QString linkRichText(const QString& markup) {
    static const QString open = QStringLiteral("<a>");
    static const QString close = QStringLiteral("</a>");
    QString html;
    qsizetype at = 0;
    while (at < markup.size()) {
        const qsizetype start = markup.indexOf(open, at);
        if (start < 0) break;
        const qsizetype end = markup.indexOf(close, start + open.size());
        if (end < 0) break;
        html += markup.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"#\">");
        html += markup.mid(start + open.size(), end - start - open.size()).toHtmlEscaped();
        html += QStringLiteral("</a>");
        at = end + close.size();
    }
    html += markup.mid(at).toHtmlEscaped();
    return html;
}

QWidget* dlgItem(const QWidget* dialog, int id) {
    return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void buildDialog(QDialog& dialog, const DialogTemplate& t, const ControlFactories& factories) {
    dialog.setWindowTitle(QString::fromUtf8(t.caption));
    buildControlGroup(dialog, t, factories);
}

void buildControlGroup(QWidget& dialog, const DialogTemplate& t, const ControlFactories& factories) {
    dialog.setObjectName(QString::number(t.id));
    QFont font(QString::fromUtf8(t.fontFamily));
    font.setPointSize(t.pointSize);
    dialog.setFont(font);
    const DialogUnits du = DialogUnits::fromFont(dialog.font());

    QWidget* previous = nullptr;
    for (const ControlTemplate& c : t.controls) {
        const auto factory = factories.find(c.id);
        QWidget* w = factory != factories.end() ? factory->second(&dialog) : createDefault(c, &dialog);
        w->setObjectName(QString::number(c.id));
        applyText(w, c);
        applyStyle(w, c);

        QRect rect = du.toPixels(c.x, c.y, c.w, c.h);
        // A drop-down list's template height includes its opened list; the
        // closed box is as high as its one line needs.
        if (c.kind == ControlKind::ComboBox) rect.setHeight(std::min(rect.height(), w->sizeHint().height()));
        if (c.kind == ControlKind::Icon) rect.setSize(iconStaticSize(w));
        w->setGeometry(rect);

        if (w->focusPolicy() & Qt::TabFocus) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    dialog.resize(du.toPixelsX(t.w), du.toPixelsY(t.h));
}

}  // namespace quillon
