/*
 * Works out and shows the figures of one primer: a typed primer, else the editor's selection, else
 * the editor's whole body with its header split off. The conditions are read from the spin boxes
 * and the combo box and passed with the primer to helixor::analysePrimer, and the result is kept
 * in figures_ and laid out as fixed-width text. Selection and text changes in the editor restart a
 * 100 ms single-shot timer, so a burst of edits gives one refresh, while changes to the window's
 * own controls call refresh at once. refresh stops the timer first, so a direct call cancels a
 * pending one.
 */
#include "analysiswindows/primeranalysiswindow.h"

#include "controls/sequenceeditor.h"
#include "sequence/header.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fixed notation with the given number of decimals, e.g. number(61.237, 1) gives "61.2".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Indents each line of a drawing by four spaces and ends it with a newline; the bytes are read as
// Latin-1, one character per byte, and an empty drawing gives an empty string.
QString lines(const std::vector<std::string>& drawing)
{
    QString out;
    for (const std::string& l : drawing)
        out += QStringLiteral("    ") +
               QString::fromLatin1(l.data(), static_cast<qsizetype>(l.size())) + QLatin1Char('\n');
    return out;
}

// One block per structure: a heading with ΔG to two decimals and Tm to one, the indented drawing,
// then a blank line; an empty optional gives a "none forms" line and the same blank line.
QString structure(const QString& name, const std::optional<helixor::DrawnStructure>& s)
{
    if (!s)
        return name + QStringLiteral(": none forms\n\n");
    return name +
           QStringLiteral(": ΔG %1 kcal/mol, Tm %2 °C\n")
               .arg(number(s->structure.freeEnergyKcalPerMol, 2),
                    number(s->structure.meltingCelsius, 1)) +
           lines(s->drawing) + QLatin1Char('\n');
}

// Every value other than the two Owczarzy ones falls to the SantaLucia 1998 name.
const char* saltName(helixor::SaltCorrection s)
{
    switch (s) {
    case helixor::SaltCorrection::Owczarzy2004:
        return "Owczarzy 2004";
    case helixor::SaltCorrection::Owczarzy2008:
        return "Owczarzy 2008";
    default:
        return "SantaLucia 1998";
    }
}

} // namespace

PrimerAnalysisWindow::PrimerAnalysisWindow(SequenceEditor* editor, QWidget* parent)
    : QWidget(parent, Qt::Window), editor_(editor)
{
    setObjectName(QStringLiteral("PrimerAnalysisWindow"));
    setWindowTitle(QStringLiteral("Primer Analysis"));
    // No refresh is reached while the controls are built: each spin box gets its value before it
    // is connected, and edPrimer is connected last. This matters because refresh stops
    // refreshTimer_, which is only created below.
    createControls();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(100);
    connect(refreshTimer_, &QTimer::timeout, this, &PrimerAnalysisWindow::refresh);
    // With no editor the window analyses only a typed primer; because editor_ is a QPointer,
    // refresh treats a deleted editor the same way.
    if (editor_) {
        connect(editor_, &SequenceEditor::selectionChanged, refreshTimer_,
                qOverload<>(&QTimer::start));
        connect(editor_, &SequenceEditor::textChanged, refreshTimer_, qOverload<>(&QTimer::start));
    }
    // Fills the figures at once for whatever is selected when the window opens.
    refresh();
}

PrimerAnalysisWindow::~PrimerAnalysisWindow() = default;

void PrimerAnalysisWindow::createControls()
{
    edPrimer = new QLineEdit(this);
    edPrimer->setObjectName(QStringLiteral("edPrimer"));
    edPrimer->setPlaceholderText(QStringLiteral("Type a primer, or select one in the editor"));
    // Builds one condition box with a range from 0 to max. The value is set before valueChanged is
    // connected, so building the box triggers no refresh.
    const auto spin = [this](const char* name, double value, double max, int decimals,
                             const QString& unit) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0.0, max);
        s->setDecimals(decimals);
        s->setValue(value);
        s->setSuffix(QLatin1Char(' ') + unit);
        connect(s, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &PrimerAnalysisWindow::refresh);
        return s;
    };
    // A default-built DuplexConditions supplies the starting values, so the boxes open on the
    // library's defaults.
    const helixor::DuplexConditions d;
    seMonovalent = spin("seMonovalent", d.monovalentMillimolar, 10000, 1, QStringLiteral("mM"));
    seMagnesium = spin("seMagnesium", d.divalentMillimolar, 1000, 2, QStringLiteral("mM"));
    seDntp = spin("seDntp", d.dntpMillimolar, 1000, 2, QStringLiteral("mM"));
    seOligo = spin("seOligo", d.oligoNanomolar, 1e7, 1, QStringLiteral("nM"));
    cbSaltCorrection = new QComboBox(this);
    cbSaltCorrection->setObjectName(QStringLiteral("cbSaltCorrection"));
    // The order of these items is what conditions() relies on: index 1 is Owczarzy 2004 and index
    // 2 is Owczarzy 2008.
    cbSaltCorrection->addItems({QStringLiteral("SantaLucia 1998"), QStringLiteral("Owczarzy 2004"),
                                QStringLiteral("Owczarzy 2008 (Mg²⁺)")});
    lbSource = new QLabel(this);
    lbSource->setObjectName(QStringLiteral("lbSource"));
    mlFigures = new QPlainTextEdit(this);
    mlFigures->setObjectName(QStringLiteral("mlFigures"));
    mlFigures->setReadOnly(true);
    mlFigures->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-pitch font is needed for the padded labels and the strand drawings to line up in
    // columns.
    mlFigures->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* conditionsForm = new QFormLayout;
    conditionsForm->addRow(QStringLiteral("Monovalent cations:"), seMonovalent);
    conditionsForm->addRow(QStringLiteral("Mg²⁺:"), seMagnesium);
    conditionsForm->addRow(QStringLiteral("dNTP:"), seDntp);
    conditionsForm->addRow(QStringLiteral("Oligo (each strand):"), seOligo);
    conditionsForm->addRow(QStringLiteral("Salt correction:"), cbSaltCorrection);
    auto* primerRow = new QHBoxLayout;
    primerRow->addWidget(new QLabel(QStringLiteral("Primer:"), this));
    primerRow->addWidget(edPrimer, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(mlFigures, 1);
    middle->addLayout(conditionsForm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(primerRow);
    layout->addWidget(lbSource);
    layout->addLayout(middle, 1);
    resize(1000, 600);

    connect(edPrimer, &QLineEdit::textChanged, this, &PrimerAnalysisWindow::refresh);
    connect(cbSaltCorrection, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PrimerAnalysisWindow::refresh);
}

// Reads the controls afresh on every call. Any index other than 1 or 2, including -1 for an empty
// combo, gives SantaLucia 1998.
helixor::DuplexConditions PrimerAnalysisWindow::conditions() const
{
    helixor::DuplexConditions c;
    c.monovalentMillimolar = seMonovalent->value();
    c.divalentMillimolar = seMagnesium->value();
    c.dntpMillimolar = seDntp->value();
    c.oligoNanomolar = seOligo->value();
    c.saltCorrection = cbSaltCorrection->currentIndex() == 1 ? helixor::SaltCorrection::Owczarzy2004
                       : cbSaltCorrection->currentIndex() == 2
                           ? helixor::SaltCorrection::Owczarzy2008
                           : helixor::SaltCorrection::SantaLucia1998;
    return c;
}

void PrimerAnalysisWindow::refresh()
{
    // A direct call, from a change in this window, cancels a timer-driven refresh that is still
    // pending.
    refreshTimer_->stop();
    std::u16string primer;
    QString source;
    // A typed primer wins over the selection, and the selection over the whole body. With no
    // editor and an empty box the primer stays empty and is reported below as "No primer".
    if (!edPrimer->text().isEmpty()) {
        primer = edPrimer->text().toStdU16String();
        source = QStringLiteral("The typed primer");
    } else if (editor_ && editor_->selLength() > 0) {
        primer = editor_->selText();
        source = QStringLiteral("The selection");
    } else if (editor_) {
        const std::u16string text = editor_->text();
        // The body is copied into primer so it outlives the local text.
        primer = std::u16string(helixor::splitHeaderView(text).body);
        source = QStringLiteral("The whole sequence");
    }
    const helixor::DuplexConditions c = conditions();
    figures_ = helixor::analysePrimer(primer, c);
    const helixor::PrimerStats& s = figures_.stats;
    lbSource->setText(source + QStringLiteral(": %1 bases").arg(s.length));

    // Labels padded to one width, so that the figures stand in a column.
    const auto row = [](const QString& label, const QString& value) -> QString {
        // Pads to 26 characters without cutting, so a longer label would push its value to the
        // right.
        return label.leftJustified(26, QLatin1Char(' ')) + value + QLatin1Char('\n');
    };
    QString t;
    t += row(QStringLiteral("Length"), QString::number(s.length));
    t += row(QStringLiteral("Bases"),
             QStringLiteral("A %1  C %2  G %3  T %4").arg(s.a).arg(s.c).arg(s.g).arg(s.t));
    t += row(QStringLiteral("G/C"), number(figures_.gcPercent, 1) + QStringLiteral(" %"));
    t += row(QStringLiteral("Tm (Wallace)"),
             QString::fromStdU16String(helixor::formatGeneral(s.tm, u'.')) +
                 QStringLiteral(" °C   (2 °C per A/T, 4 °C per G/C)"));
    // Without nearest-neighbour figures only the Wallace rows are shown. The early return also
    // keeps nearestNeighbour from being dereferenced below; a length of 0 is told apart from
    // letters the parameters do not cover.
    if (!figures_.thermodynamic()) {
        t += QLatin1Char('\n');
        t += s.length == 0
                 ? QStringLiteral("No primer: select one in the editor or type it above.\n")
                 : QStringLiteral("The primer holds letters other than A, C, G, T and U (or fewer "
                                  "than two bases), so only the Wallace figures are given: the "
                                  "nearest-neighbour parameters are for the four bases.\n");
        mlFigures->setPlainText(t);
        return;
    }
    const helixor::NearestNeighbour& nn = *figures_.nearestNeighbour;
    t += row(QStringLiteral("Tm (nearest neighbour)"),
             number(nn.meltingCelsius, 1) + QStringLiteral(" °C"));
    // An empty label makes these continuation rows under the nearest-neighbour Tm.
    t += row(QString(), QStringLiteral("SantaLucia 1998 unified parameters, %1 salt correction")
                            .arg(QLatin1String(saltName(c.saltCorrection))));
    t += row(QString(), QStringLiteral("%1 mM Na⁺, %2 mM Mg²⁺, %3 mM dNTP, %4 nM oligo")
                            .arg(number(c.monovalentMillimolar, 1), number(c.divalentMillimolar, 2),
                                 number(c.dntpMillimolar, 2), number(c.oligoNanomolar, 1)));
    t += row(QStringLiteral("ΔH"), number(nn.enthalpyKcalPerMol, 1) + QStringLiteral(" kcal/mol"));
    t +=
        row(QStringLiteral("ΔS"), number(nn.entropyCalPerKMol, 1) + QStringLiteral(" cal/(K·mol)"));
    t += row(QStringLiteral("ΔG (37 °C)"),
             number(nn.freeEnergyKcalPerMol, 2) + QStringLiteral(" kcal/mol"));
    t += row(QStringLiteral("Molecular weight"),
             number(figures_.molecularWeight, 1) + QStringLiteral(" g/mol"));
    t += row(QStringLiteral("ε260 (nearest neighbour)"),
             number(figures_.extinction260, 0) + QStringLiteral(" L/(mol·cm)"));
    t += row(QStringLiteral("1 OD260"),
             QStringLiteral("%1 nmol, %2 µg")
                 .arg(number(figures_.nanomolesPerOd, 2), number(figures_.microgramsPerOd, 2)));
    t += QLatin1Char('\n');
    // Past helixor::maxStructureBases no hairpin or dimer is sought, so a note replaces all three
    // structure sections.
    if (figures_.structuresSkipped) {
        t += QStringLiteral("Hairpins and dimers are looked for in primers of up to %1 bases.\n")
                 .arg(helixor::maxStructureBases);
        mlFigures->setPlainText(t);
        return;
    }
    // The three structures come in a fixed order, each showing "none forms" when absent.
    t += structure(QStringLiteral("Hairpin"), figures_.hairpin);
    t += structure(QStringLiteral("Self-dimer"), figures_.selfDimer);
    t += structure(QStringLiteral("3′-end dimer"), figures_.endDimer);
    mlFigures->setPlainText(t);
}
