#pragma once

#include "platform/Receipt.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>

/** Reading the receipts that the maker's installers leave in the receipt folders. */
namespace hub::receipts
{
/** Receipts by product code. */
using ReceiptMap = std::map<juce::String, Receipt>;

/** Reads one receipt from its JSON text; nothing when the text is not a valid receipt.

    With a non-empty allowedRoots, an uninstaller and the "app" and "standalone" components
    are only taken when they lie inside one of those folders. Components that are not plain
    local paths are dropped; the rest of the receipt is kept.
*/
std::optional<Receipt> parseText (const juce::String& text,
                                  const juce::Array<juce::File>& allowedRoots,
                                  Receipt::Source source);

/** Reads a receipt file with no limit on where its paths lie. */
std::optional<Receipt> parse (const juce::File& file);

/** Reads a receipt file; its `file` is set to the file on success. */
std::optional<Receipt> parse (const juce::File& file, const juce::Array<juce::File>& allowedRoots);

/** Asked between files, from several threads at once in a large folder (its readers); true
    ends a scan early with what it has read so far, a run of files from the first name on. */
using StopCheck = std::function<bool()>;

/** Every receipt in the "*.json" files directly inside the folders, one per product.

    Files are taken folder by folder in order of name; for a product found twice the higher
    version wins and a tie keeps the first. A folder of many files is read by a few threads
    side by side; the answer is the same as one reader's. With needsTrustedOwner, a file must belong to a
    trusted account and be named after its product code.
*/
ReceiptMap scanFolders (const juce::Array<juce::File>& folders,
                        const juce::Array<juce::File>& allowedRoots,
                        bool needsTrustedOwner,
                        const StopCheck& shouldStop = {});

/** The receipts in these receipt folders, the first one's winning over the later ones'
    whatever the versions, with launchable paths limited to allowedRoots. Touches nothing but
    its arguments and the files, so any thread may call it. */
ReceiptMap scan (const juce::Array<juce::File>& receiptFolders,
                 const juce::Array<juce::File>& allowedRoots,
                 const StopCheck& shouldStop = {});

/** The receipts of the whole computer: the machine folder's, plus a user receipt for each
    product that the machine folder lacks, whatever the versions. */
ReceiptMap scan();
} // namespace hub::receipts

namespace hub::platform
{
/** True when a receipt lies in the machine receipt folder and it and every folder above it
    are owned by the superuser and writable by nobody else, none of them a symbolic link;
    only such a receipt may drive a removal. */
bool isRootControlledReceipt (const juce::File& file);
} // namespace hub::platform
