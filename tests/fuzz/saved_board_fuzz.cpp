// The board saved with an offline session, read back at an offline sign-in or a start
// without a server, and the session record that holds it. The file is the device's own,
// but a power cut, a full disk or a hand edit can leave anything in it.
//
// An input is a board ({"current": [...], "hold": [...], "recent": [...]}) or a session
// record holding one under "board" and its session document under "user_information".
// Reading gives a board or SnapshotReadError, a session or ModelReadError, nothing else;
// a board read once writes and reads back equal, and a session's written form reads back
// to the same written form.

#include "core/json/json.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "features/orders/data/snapshot/order_snapshot_codec.h"
#include "features/orders/domain/entities/order_entity.h"
#include "fuzz_support.h"
#include "shared/data/models/model_read_error.h"
#include "shared/presentation/bloc/user_information_state.h"

using namespace kds;

namespace {

JsonDocument reparsed(const QByteArray& written, const char* what) {
    auto document = parseJson(QByteArrayView(written));
    if (!document) {
        fuzz::fail(what);
    }
    return std::move(*document);
}

void checkBoard(const JsonValue& value) {
    const OrderSnapshotBoardCodec codec;
    OfflineBoard board;
    try {
        board = decodeOfflineBoard(value, codec);
    } catch (const SnapshotReadError&) {
        return;
    }
    (void)savedBoardOf(board);
    const JsonDocument again = reparsed(encodeOfflineBoard(board, codec), "a saved board is not JSON");
    if (decodeOfflineBoard(again.root(), codec) != board) {
        fuzz::fail("a saved board does not read back the same");
    }
}

void checkSession(const JsonValue& value) {
    UserInformationDefinedState session;
    try {
        session = UserInformationDefinedState::fromJson(value);
    } catch (const ModelReadError&) {
        return;
    }
    const QByteArray written = session.toJson();
    const JsonDocument again = reparsed(written, "a session document is not JSON");
    if (UserInformationDefinedState::fromJson(again.root()).toJson() != written) {
        fuzz::fail("a session document does not read back the same");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = parseJson(fuzz::bytesOf(data, size));
    if (!document || !document->root().is_object()) {
        return 0;
    }
    const JsonValue root = document->root();
    const std::optional<JsonValue> session = jsonField(root, "user_information");
    const std::optional<JsonValue> board = jsonField(root, "board");
    if (session) {
        checkSession(*session);
    }
    if (board) {
        if (board->is_object()) {
            checkBoard(*board);
        }
    } else if (!session) {
        checkBoard(root);
    }
    return 0;
}
