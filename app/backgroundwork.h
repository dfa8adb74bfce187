#pragma once

#include "seqio/textload.h"

#include <QString>

#include <functional>

class QWidget;

// Runs a long open, save or record scan on a worker thread while the event loop goes on, so
// the windows repaint. A progress dialog with Cancel, modal to `parent`'s window so that
// nothing is edited meanwhile, appears once the work has taken half a second. The work reads
// its progress reports and cancel flag from the StreamControl it is handed (keep its `read`
// options); it should leave everything as it was when cancelled. Returns false when the user
// cancelled; an exception thrown by the work is thrown again here, on the calling thread.
bool runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const helixor::seqio::StreamControl&)>& work,
                     helixor::seqio::StreamControl control = {});
