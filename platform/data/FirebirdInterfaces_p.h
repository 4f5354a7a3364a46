#pragma once

// Our engine's attachment, transactions, statements and cursors over the client library's
// interfaces, each call on the line watched. Only the files of the Firebird engine include
// this header.
#include "data/Engine.h"
#include "data/FirebirdCallWatch_p.h"

#include <memory>

namespace data {

// The attachment over line, which it detaches when it goes.
std::unique_ptr<Engine::Attachment> attachmentOn(std::shared_ptr<Line> line);

} // namespace data
