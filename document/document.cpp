/*
 * Follows a sequence record's annotation while its text is edited in the editor: the header fields
 * and annotation stay here, the features are a shared list of Held entries pairing a shared
 * feature body with its current location, and bases_ maps editor offsets to bases. The editor
 * reports each change through textChanged, which shifts feature locations and tracks a run of
 * typing so that an editor Undo can bring back the features from before the run or from part way
 * through it. beginCommand, given the text before a command, works out the features the command
 * leaves, and endCommand applies them once the text has changed. currentRecord builds the record
 * to save from the text, and featureText, forEachBand, featureSpan and featureAt read features out
 * in editor offsets.
 */
#include "document/document.h"

#include "annotation/featuremap.h"
#include "sequence/utf16.h"

#include <algorithm>
#include <string>

namespace helixor::document {
namespace {

// The offset of the first surrogate without its other half, or npos.
std::size_t firstLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A high surrogate with a low one after it is a pair and both are stepped over; any other
        // surrogate is lone. For a, U+D800, b the result is 1.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            ++i;
        else if (isSurrogate(text[i]))
            return i;
    }
    return std::u16string_view::npos;
}

// UTF-8 of a text without lone surrogates.
std::string utf8Of(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // One byte below 0x80, two below 0x800, four for a surrogate pair and three otherwise:
        // 0xE9 gives C3 A9. currentRecord rejects lone surrogates before any text reaches here.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t cp = codePointOf(c, text[i + 1]);
            ++i;
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The bases of an editor text whose header ends at `headerEnd`.
std::u16string basesOf(std::u16string_view text, std::int64_t headerEnd)
{
    std::u16string out;
    out.reserve(text.size());
    // Only CR and LF are dropped, so every other unit after the header, blanks included, counts as
    // a base.
    for (std::size_t i = static_cast<std::size_t>(headerEnd); i < text.size(); ++i) {
        if (!isBreak(text[i]))
            out += text[i];
    }
    return out;
}

} // namespace

// features_ starts as an empty list rather than null, so features() and the loops over it can
// dereference it before any record is set.
Document::Document(TextReader reader)
    : reader_(std::move(reader)), features_(std::make_shared<const std::vector<Held>>())
{
}

void Document::setFile(const std::filesystem::path& path, seqio::FileFormat format, bool compressed,
                       bool saveInPlace)
{
    path_ = path;
    format_ = format;
    compressed_ = compressed;
    saveInPlace_ = saveInPlace;
    // Naming a file marks the document unmodified.
    modified_ = false;
}

void Document::clearFile()
{
    setFile({}, seqio::FileFormat::Plain, false, false);
}

void Document::setRecord(const seqio::FileRecord& record, std::u16string_view editorText)
{
    // A record without annotation leaves a plain document with no features to follow.
    if (record.annotation == nullptr) {
        clearRecord();
        return;
    }
    // The sequence lives in the editor; the document keeps what is around it.
    record_ = seqio::FileRecord{record.hasHeader,  record.id,        record.description, {}, {},
                                record.lineLength, record.annotation};
    annotation_ = record.annotation;
    features_ = held(annotation_->features);
    bases_.reset(editorText);
    // A new record starts with no undo run, so no editor Undo can bring back the features of an
    // earlier record.
    undo_ = {};
    inCommand_ = false;
}

void Document::clearRecord()
{
    record_ = {};
    annotation_.reset();
    features_ = std::make_shared<const std::vector<Held>>();
    bases_.reset({});
    undo_ = {};
    inCommand_ = false;
}

seqio::Topology Document::topology() const
{
    // Without annotation a record counts as linear.
    return annotation_ != nullptr ? annotation_->topology : seqio::Topology::Linear;
}

Document::Features Document::held(const std::vector<seqio::Feature>& features)
{
    auto out = std::make_shared<std::vector<Held>>();
    out->reserve(features.size());
    for (const seqio::Feature& f : features)
        out->push_back({std::make_shared<const seqio::Feature>(f), f.location});
    return out;
}

Document::Features Document::edited(const std::vector<Held>& from, const BaseEdit& edit,
                                    std::size_t length) const
{
    // Feature by feature as annotation::afterEdit does for a list: a feature whose location
    // keeps no base goes, the others keep their order.
    const annotation::Edit e{edit.position, edit.removed, edit.inserted};
    auto out = std::make_shared<std::vector<Held>>();
    out->reserve(from.size());
    for (const Held& h : from) {
        if (std::optional<seqio::Location> l =
                annotation::afterEdit(h.location, e, length, topology()))
            out->push_back({h.body, std::move(*l)});
    }
    return out;
}

const std::vector<seqio::Feature>& Document::features() const
{
    // Lists are replaced rather than changed, so a pointer other than the one made_ was built from
    // means features_ has changed. The returned reference stays good until a call made after
    // features_ changes.
    if (madeFrom_ != features_) {
        made_.clear();
        made_.reserve(features_->size());
        for (const Held& h : *features_) {
            // Each entry takes key and qualifiers from the shared body and the location from the
            // list.
            made_.push_back({h.body->key, h.location, h.body->qualifiers});
        }
        madeFrom_ = features_;
    }
    return made_;
}

void Document::textChanged(std::int64_t position, std::int64_t removed, std::int64_t inserted,
                           EditKind kind)
{
    if (!isAnnotated())
        return;
    // Taken before bases_.edit changes the count.
    const std::size_t lengthBefore = bases_.baseCount();
    const BaseEdit edit = bases_.edit(position, removed, inserted, reader_);
    // Inside a command the change is only noted; endCommand sets the features all at once.
    if (inCommand_) {
        commandChanged_ = true;
        return;
    }
    const Features before = features_;
    if (kind == EditKind::Undo && takeBack(position, removed, inserted)) {
        // Restored; what it took back is now the step a second Undo would take back.
    } else if (edit.changed()) {
        features_ = edited(*features_, edit, lengthBefore);
    }

    // Typing goes on where the last edit stopped: the editor takes it back with that edit.
    const bool continues = kind == EditKind::Edit && undo_.valid && undo_.extendable &&
                           removed == 0 && inserted > 0 && position == undo_.end;
    if (continues) {
        const std::size_t basesBefore = undo_.basesInserted;
        // Composable only while the typed bases follow one another with none removed: 3 bases
        // typed at base 10 and then one at base 13 keep it; a removal or bases elsewhere end it,
        // though the run of steps goes on.
        if (edit.removed != 0 || edit.position != undo_.first.position + basesBefore)
            undo_.composable = false;
        // Each step keeps its editor position and the bases typed before it, which takeBack uses
        // to undo part of the run.
        undo_.steps.push_back({position, inserted, basesBefore});
        undo_.basesInserted += edit.inserted;
        undo_.end = position + inserted;
        return;
    }
    // Anything else starts a new run whose first step is this edit.
    undo_ = {};
    undo_.valid = true;
    // The editor's Undo ends its typing: what follows is a step of its own.
    undo_.extendable = kind == EditKind::Edit;
    // The list from before this edit, which an Undo of the whole run restores.
    undo_.before = before;
    undo_.lengthBefore = lengthBefore;
    undo_.first = edit;
    undo_.firstRemoved = removed;
    undo_.steps.push_back({position, inserted, 0});
    undo_.basesInserted = edit.inserted;
    undo_.end = position + inserted;
}

bool Document::takeBack(std::int64_t position, std::int64_t removed, std::int64_t inserted)
{
    if (!undo_.valid)
        return false;
    for (std::size_t j = 0; j < undo_.steps.size(); ++j) {
        const UndoRun::Step& step = undo_.steps[j];
        // An Undo of step j removes the text from the step's position to the run's end and, for
        // the first step only, puts back as many units as the first edit removed.
        if (step.position != position || removed != undo_.end - position ||
            inserted != (j == 0 ? undo_.firstRemoved : 0))
            continue;
        if (j == 0) {
            features_ = undo_.before;
            return true;
        }
        if (!undo_.composable)
            return false;
        // The steps before j, typed on where the first stopped, are one longer first edit.
        const BaseEdit kept{undo_.first.position, undo_.first.removed, step.basesInsertedBefore};
        // A, C and G typed one step each at 10, 11 and 12, then an Undo removing 11 to 13, matches
        // step 1: the features become those after typing only A, worked out afresh from before.
        features_ = edited(*undo_.before, kept, undo_.lengthBefore);
        return true;
    }
    // No step matched: textChanged then treats the Undo as a plain edit.
    return false;
}

void Document::beginCommand(annotation::SequenceCommand command, std::u16string_view textBefore)
{
    if (!isAnnotated())
        return;
    // The features the command will leave are worked out now, from the current features and the
    // bases of the text before it.
    commandFeatures_ = annotation::featuresAfter(
        command, features(), basesOf(textBefore, bases_.headerEnd()), topology());
    inCommand_ = true;
    commandChanged_ = false;
}

void Document::endCommand()
{
    if (!inCommand_)
        return;
    inCommand_ = false;
    // A command that left the text as it was keeps the features and the undo run.
    if (commandChanged_) {
        features_ = held(commandFeatures_);
        // The editor forgets its undo step when a command sets the text.
        undo_ = {};
    }
    commandFeatures_.clear();
}

namespace {

// Calls f(start, end) for each leaf of the location on this record that holds bases.
template <typename F> void forEachLocalRange(const seqio::Location& location, F& f)
{
    // Any kind other than Span is walked through its children.
    if (location.kind != seqio::Location::Kind::Span) {
        for (const seqio::Location& child : location.children)
            forEachLocalRange(child, f);
        return;
    }
    const seqio::LocationSpan& span = location.span;
    // Spans on another record, Between sites and spans whose end is at or before their start, such
    // as a part round the origin, are left out.
    if (span.remote.empty() && span.kind != seqio::LocationSpan::Kind::Between &&
        span.end > span.start)
        f(span.start, span.end);
}

} // namespace

void Document::forEachBand(
    const std::function<void(std::size_t, std::int64_t, std::int64_t)>& f) const
{
    const std::size_t count = bases_.baseCount();
    for (std::size_t i = 0; i < features_->size(); ++i) {
        const auto band = [&](std::size_t start, std::size_t end) {
            // Ranges are clamped to the base count and turned into editor offsets from the first
            // base to one past the last, so breaks inside are covered but none after the last
            // base: bases [2, 5) give offsetOfBase(2) to offsetOfBase(4) + 1.
            start = std::min(start, count);
            end = std::min(end, count);
            if (end > start)
                f(i, bases_.offsetOfBase(start), bases_.offsetOfBase(end - 1) + 1);
        };
        forEachLocalRange((*features_)[i].location, band);
    }
}

std::pair<std::int64_t, std::int64_t> Document::featureSpan(std::size_t index) const
{
    if (index >= features_->size())
        return {0, 0};
    std::size_t first = 0;
    std::size_t last = 0;
    bool any = false;
    const std::size_t count = bases_.baseCount();
    for (const seqio::LocationPart& part : seqio::partsOf(location(index))) {
        if (!part.span.remote.empty())
            continue;
        std::size_t start = part.span.start;
        std::size_t end = part.span.end;
        if (end <= start) // the origin site of a circular record
            std::swap(start, end);
        // Over all parts on this record, first is the least start and last the greatest end.
        first = any ? std::min(first, start) : start;
        last = any ? std::max(last, end) : end;
        any = true;
    }
    if (!any)
        return {0, 0};
    // A feature across the origin of a circular record (parts up to the end and on from 0)
    // is selected from its start to the end of the sequence: one selection cannot go round.
    if (topology() == seqio::Topology::Circular && first == 0 && last >= count) {
        // With 1000 bases and parts [900, 1000) and [0, 100), first is 0 and last 1000; the part
        // from 900 reaches the end, so the span runs from base 900 to the end.
        std::size_t start = count;
        bool crosses = false;
        for (const seqio::LocationPart& part : seqio::partsOf(location(index))) {
            if (!part.span.remote.empty() || part.span.end <= part.span.start)
                continue;
            if (part.span.start > 0 && part.span.end >= count)
                crosses = true;
            if (part.span.start > 0)
                start = std::min(start, part.span.start);
        }
        if (crosses && start < count)
            first = start;
    }
    first = std::min(first, count);
    last = std::min(last, count);
    const std::int64_t from = bases_.offsetOfBase(first);
    // A span with no bases is empty at the first base's offset.
    const std::int64_t to = last > first ? bases_.offsetOfBase(last - 1) + 1 : from;
    return {from, to};
}

std::optional<std::size_t> Document::featureAt(std::int64_t offset) const
{
    // An offset inside the header lies on no feature, and a plain document has none.
    if (!isAnnotated() || offset < bases_.headerEnd())
        return std::nullopt;
    const std::size_t base = bases_.baseAt(offset);
    std::optional<std::size_t> best;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < features_->size(); ++i) {
        bool holds = false;
        std::size_t length = 0;
        const auto range = [&](std::size_t start, std::size_t end) {
            // length sums every local range, so a feature in parts counts only the bases its parts
            // hold.
            length += end - start;
            holds = holds || (start <= base && base < end);
        };
        forEachLocalRange((*features_)[i].location, range);
        // Of two as short, the later: a file lists the gene before its CDS.
        if (holds && (!best || length <= bestLength)) {
            best = i;
            bestLength = length;
        }
    }
    return best;
}

seqio::FileRecord Document::currentRecord(std::u16string_view text) const
{
    // A lone surrogate has no UTF-8 form, so the record cannot be written and the offset is
    // reported instead.
    if (const std::size_t lone = firstLoneSurrogate(text); lone != std::u16string_view::npos)
        throw UnwritableRecord("The text holds a lone surrogate code unit at offset " +
                               std::to_string(lone) +
                               ", which a sequence file cannot hold. Remove it and save again.");
    seqio::FileRecord out = record_;
    // A plain document follows no edits: its header line is found in the text now.
    EditorBases plain;
    // Only a plain document is scanned here.
    if (!isAnnotated())
        plain.reset(text);
    const std::int64_t headerEnd = isAnnotated() ? bases_.headerEnd() : plain.headerEnd();
    // With no header the header fields stay as record_ holds them.
    if (headerEnd > 0) {
        // The header skips the text's first unit, ends before headerEnd and loses trailing breaks.
        // For >seq1, two blanks, my gene and LF, headerEnd is 15, the id seq1 and the description
        // my gene.
        std::u16string_view header = text.substr(1, static_cast<std::size_t>(headerEnd) - 1);
        while (!header.empty() && isBreak(header.back()))
            header.remove_suffix(1);
        std::size_t idEnd = 0;
        while (idEnd < header.size() && !isBlank(header[idEnd]))
            ++idEnd;
        std::size_t descriptionStart = idEnd;
        while (descriptionStart < header.size() && isBlank(header[descriptionStart]))
            ++descriptionStart;
        out.hasHeader = true;
        out.id = utf8Of(header.substr(0, idEnd));
        out.description = utf8Of(header.substr(descriptionStart));
    }
    out.sequence = utf8Of(basesOf(text, headerEnd));
    if (annotation_ != nullptr) {
        // The annotation is copied so the current features go out without touching annotation_.
        auto annotation = std::make_shared<seqio::Annotation>(*annotation_);
        annotation->features = features();
        out.annotation = std::move(annotation);
    }
    return out;
}

} // namespace helixor::document

namespace helixor::document {

std::string Document::featureText(std::u16string_view text, std::size_t index,
                                  annotation::FeatureFormat format) const
{
    if (index >= features_->size())
        return {};
    seqio::FileRecord record = currentRecord(text);
    // currentRecord throws on a lone surrogate, and so does this; only the one feature is kept on
    // a copy of the annotation.
    auto one = std::make_shared<seqio::Annotation>(*record.annotation);
    one->features = {features()[index]};
    record.annotation = std::move(one);
    annotation::ExportSettings settings;
    settings.format = format;
    std::string out;
    annotation::appendFeatures(record, settings, out);
    // Written as the record's only feature, so numbered 1: it takes its own number back.
    const std::string first = ">" + record.id + "_1 ";
    // Index 4 turns >id_1 into >id_5; output not starting that way is left as it is.
    if (out.starts_with(first))
        out.replace(0, first.size(), ">" + record.id + "_" + std::to_string(index + 1) + " ");
    return out;
}

} // namespace helixor::document
