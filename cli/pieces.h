#pragma once

#include "cli/recordreader.h"

namespace helixor::cli {

// Takes the pieces of a check-only reading and forgets them.
class DiscardPieces : public PieceSink {
public:
    void piece(Record&, std::u16string_view) override {}
};

} // namespace helixor::cli
