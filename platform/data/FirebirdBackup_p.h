#pragma once

// The engine's backup service. Only the files of the Firebird engine include this header.
#include "data/Engine.h"

namespace data {

// Backs the database of params up through the service manager, handing the backup to
// write piece by piece.
void backUp(const Engine::ConnectParams& params, const std::function<void(QByteArrayView)>& write);

} // namespace data
