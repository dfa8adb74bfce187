// Open of a file of one record read a piece at a time straight into the editor's text store.

#include "app/backgroundwork.h"
#include "app/mainform.h"
#include "controls/sequenceeditor.h"
#include "seqio/textload.h"

#include <QFileInfo>

namespace {

LineBreak lineBreakOf(const std::string& bytes)
{
    return bytes == "\r\n" ? LineBreak::CrLf : bytes == "\r" ? LineBreak::Cr : LineBreak::Lf;
}

std::string lineBreakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return std::string("\r\n");
    case LineBreak::Cr:
        return std::string(1, '\r');
    case LineBreak::Lf:
        break;
    }
    return std::string(1, '\n');
}

} // namespace

bool MainForm::openStreamed(const QString& path, bool& opened)
{
    opened = false;
    const std::filesystem::path file = std::filesystem::path(path.toStdU16String());
    helixor::TextStore store;
    helixor::seqio::TextLoad loaded;
    helixor::seqio::StreamControl control;
    control.read.regularFileOnly = true;
    control.read.contentLimit = readLimit_;
    if (readProgressHook_)
        control.progress = [hook = readProgressHook_](std::uint64_t, std::uint64_t) { hook(); };
    try {
        const bool finished = runWithProgress(
            this, QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()),
            [&](const helixor::seqio::StreamControl& c) {
                loaded = helixor::seqio::loadTextFile(file, store, c);
            },
            control);
        if (!finished || loaded.outcome == helixor::seqio::LoadOutcome::Cancelled)
            return true; // cancelled: the editor and its file as they were
    } catch (const helixor::seqio::SequenceFileError&) {
        return false; // read record by record, which gives the message
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An empty file is left to the record reader too, which tells it holds no record.
    if (loaded.outcome != helixor::seqio::LoadOutcome::Loaded || store.size() == 0)
        return false;
    if (!maybeSave())
        return true;
    DocumentFile document;
    document.path = file;
    document.identity = loaded.identity;
    document.compressed = loaded.compressed;
    document.encoding = loaded.encoding;
    document.layout.lineBreak = lineBreakOf(loaded.style.lineBreak);
    document.layout.tail = loaded.style.tail;
    document.extent = helixor::seqio::ByteExtent{0, loaded.contentLength};
    document.records = 1;
    document.number = 1;
    setFile(QString(), DocumentFile());
    mlSequence->setTextStore(std::move(store));
    setFile(path, std::move(document));
    suggestedName_.clear();
    mlSequence->setFocus(Qt::OtherFocusReason);
    opened = true;
    return true;
}

bool MainForm::saveStreamed(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                            const std::string& lead)
{
    const helixor::seqio::LineStyle style{lineBreakBytes(document_.layout.lineBreak),
                                          document_.layout.tail};
    const std::filesystem::path file = std::filesystem::path(path.toStdU16String());
    const helixor::TextStore& text = mlSequence->textStore();
    bool written = false;
    helixor::seqio::StreamControl control;
    if (readProgressHook_)
        control.progress = [hook = readProgressHook_](std::uint64_t, std::uint64_t) { hook(); };
    // The progress dialog is modal to the window, so the text does not change meanwhile.
    const bool finished = runWithProgress(
        this, QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()),
        [&](const helixor::seqio::StreamControl& c) {
            written = helixor::seqio::saveTextFile(text, file, gzip, c, style, encoding, lead);
        },
        control);
    return finished && written;
}
