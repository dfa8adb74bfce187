/*
 * Finds a feature's qualifier by name in file order; the first repeat wins.
 */
#include "seqio/feature.h"

namespace helixor::seqio {

const std::string* Feature::qualifier(std::string_view name) const
{
    for (const Qualifier& q : qualifiers) {
        if (q.name == name)
            return &q.value;
    }
    return nullptr;
}

} // namespace helixor::seqio
