#pragma once

#include "annotation/commandtraits.h"
#include "annotation/featureexport.h"
#include "document/editorbases.h"
#include "seqio/feature.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace helixor::document {

// The record cannot be written as it now stands; what() says why, for the user.
class UnwritableRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The open document: the file the editor's text belongs to (its path, format, compression and
// unsaved state) and, for an annotated record, the record itself: its header fields, topology
// and features. The editor holds the text; the document follows every change of it
// (textChanged) and keeps the features on their bases through the rules of annotation/, so
// the desktop program moves them exactly as the command-line tool does.
//
// Undo is the editor's, one step deep: the document keeps the features from before the step
// the editor would take back, and gives them back with the text.
class Document {
public:
    explicit Document(TextReader reader);

    // The file. A document without one holds text typed or pasted by the user.
    bool hasFile() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    seqio::FileFormat format() const { return format_; }
    bool compressed() const { return compressed_; }
    // False for a record taken from a file of several, or from a FASTQ file: writing it over
    // that file would lose the rest of the file.
    bool saveInPlace() const { return saveInPlace_; }
    void setFile(const std::filesystem::path& path, seqio::FileFormat format, bool compressed,
                 bool saveInPlace);
    void clearFile();
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // The record. Only an annotated record (GenBank, EMBL, SnapGene) is followed; any other
    // makes the document plain, which costs the editor nothing on its edits.
    void setRecord(const seqio::FileRecord& record, std::u16string_view editorText);
    void clearRecord();
    bool isAnnotated() const { return annotation_ != nullptr; }
    // The record as read (identifier, description, annotation); its features are those of the
    // file, not those of now.
    const seqio::FileRecord& recordAsRead() const { return record_; }
    // The features as they now stand. Made from the held ones when asked after a change: the
    // edits themselves move locations only, never copy qualifiers.
    const std::vector<seqio::Feature>& features() const;
    std::size_t featureCount() const { return features_->size(); }
    // Feature `index`'s key and qualifiers (its location there is the one read, not now's).
    const seqio::Feature& featureBody(std::size_t index) const { return *(*features_)[index].body; }
    // Its location now.
    const seqio::Location& location(std::size_t index) const
    {
        return (*features_)[index].location;
    }
    // Calls f(feature, from, to) with the editor stretch [from, to) of every part of every
    // feature that holds bases on this record, in feature order.
    void forEachBand(const std::function<void(std::size_t, std::int64_t, std::int64_t)>& f) const;
    seqio::Topology topology() const;
    const EditorBases& bases() const { return bases_; }

    enum class EditKind {
        Edit, // typing, deleting, cutting, pasting, dropping
        Undo, // the editor's Undo (or its redo, a second Undo)
    };
    // The editor changed: from `position` on, `removed` units went and `inserted` came.
    void textChanged(std::int64_t position, std::int64_t removed, std::int64_t inserted,
                     EditKind kind = EditKind::Edit);

    // A whole-text or selection command is about to change the text, which is `textBefore`:
    // until endCommand the changes of the text are the command's, and the features follow the
    // command's row of the command table instead of the edits.
    void beginCommand(annotation::SequenceCommand command, std::u16string_view textBefore);
    void endCommand();

    // The editor stretch [first, second) from the first to the last base of feature `index`
    // on this record; empty at 0 for a feature with no base here.
    std::pair<std::int64_t, std::int64_t> featureSpan(std::size_t index) const;
    // The innermost feature (the one with the fewest bases) holding the base at `offset`.
    std::optional<std::size_t> featureAt(std::int64_t offset) const;

    // The record as it now stands in `text`, the editor's whole text: identifier and
    // description from its header line (as read when the text has none), the sequence from
    // its bases, the features as they are now and the rest of the annotation as read (none
    // for a plain document, whose file format then writes a minimal header). Throws
    // UnwritableRecord for a lone surrogate, which a file cannot hold.
    seqio::FileRecord currentRecord(std::u16string_view text) const;

    // Feature `index` of the record in `text` as the command-line tool's `features` writes it
    // (Fasta: its letters, Protein: the translation of a CDS), numbered as in the record.
    // Throws annotation::TranslationError for a CDS that cannot be translated.
    std::string featureText(std::u16string_view text, std::size_t index,
                            annotation::FeatureFormat format) const;

private:
    // A feature as held: what the file said of it, shared by every state, and where it is now.
    struct Held {
        std::shared_ptr<const seqio::Feature> body;
        seqio::Location location;
    };
    using Features = std::shared_ptr<const std::vector<Held>>;
    static Features held(const std::vector<seqio::Feature>& features);
    // The features after an edit in bases on a sequence of `length` bases.
    Features edited(const std::vector<Held>& from, const BaseEdit& edit, std::size_t length) const;

    // The edits the editor's Undo would take back together: one edit, then the typing that
    // went on where it stopped. `before` are the features before the first.
    struct UndoRun {
        bool valid = false;
        bool extendable = true; // typing where it stopped joins it
        Features before;
        std::size_t lengthBefore = 0; // bases before the first edit
        bool composable = true;       // each edit's bases follow on from the one before
        BaseEdit first;               // the first edit, in bases
        std::int64_t firstRemoved = 0;
        struct Step {
            std::int64_t position = 0;
            std::int64_t inserted = 0;
            std::size_t basesInsertedBefore = 0; // by the steps before this one
        };
        std::vector<Step> steps;
        std::size_t basesInserted = 0; // by all the steps
        std::int64_t end = 0;          // where the last step's text ends
    };
    bool takeBack(std::int64_t position, std::int64_t removed, std::int64_t inserted);

    TextReader reader_;
    std::filesystem::path path_;
    seqio::FileFormat format_ = seqio::FileFormat::Plain;
    bool compressed_ = false;
    bool saveInPlace_ = false;
    bool modified_ = false;

    seqio::FileRecord record_;
    std::shared_ptr<const seqio::Annotation> annotation_;
    Features features_;
    EditorBases bases_;
    UndoRun undo_;

    mutable std::vector<seqio::Feature> made_; // features(), made from features_
    mutable Features madeFrom_;

    bool inCommand_ = false;
    bool commandChanged_ = false;
    std::vector<seqio::Feature> commandFeatures_;
};

} // namespace helixor::document
