// The board saved with an offline session, read back at an offline sign-in or a start
// without a server. The file is the device's own, but a power cut, a full disk or a hand
// edit can leave anything in it: reading gives a board or SnapshotReadError, nothing
// else, and a board read once writes and reads back the same.

#include "core/json/json.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "features/orders/data/snapshot/order_snapshot_codec.h"
#include "features/orders/domain/entities/order_entity.h"
#include "fuzz_support.h"

using namespace kds;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = parseJson(fuzz::bytesOf(data, size));
    if (!document || !document->root().is_object()) {
        return 0;
    }
    const OrderSnapshotBoardCodec codec;
    OfflineBoard board;
    try {
        board = decodeOfflineBoard(document->root(), codec);
    } catch (const SnapshotReadError&) {
        return 0;
    }
    const SavedBoard shown = savedBoardOf(board);
    (void)shown;

    const QByteArray written = encodeOfflineBoard(board, codec);
    const auto again = parseJson(QByteArrayView(written));
    if (!again) {
        fuzz::fail("a saved board is not JSON");
    }
    if (decodeOfflineBoard(again->root(), codec) != board) {
        fuzz::fail("a saved board does not read back the same");
    }
    return 0;
}
