#pragma once

// Values between the engine's message buffers and ours: reading and writing each type,
// texts and blobs. Only the files of the Firebird engine include this header.
#include "data/Engine.h"

#include <firebird/Interface.h>

#include <QVariant>
#include <vector>

namespace data {

// Where one value of a message lies in its buffer, and of what type.
struct Slot {
    unsigned type = 0;  // SQL_xxx without the nullable bit
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    int subType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A message buffer laid out by the engine's metadata.
struct Message {
    Firebird::IMessageMetadata* meta = nullptr;
    std::vector<Slot> parts;
    std::vector<unsigned char> buffer;

    Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message();
    // Takes m over, releasing the metadata held before.
    void reset(Firebird::IMessageMetadata* m);
};

std::vector<Engine::Column> columnsOf(Firebird::IMessageMetadata* meta);

// The value of slot s in buf; a blob is read whole through the transaction.
QVariant readValue(const Slot& s, const unsigned char* buf, Firebird::IAttachment* att, Firebird::ITransaction* tra);

// Writes v into slot s of buf, as parameter index of its statement; a value the slot cannot
// take is refused with an error naming the parameter.
void writeValue(const Slot& s, unsigned char* buf, const QVariant& v, int index, Firebird::IAttachment* att,
                Firebird::ITransaction* tra);

} // namespace data
