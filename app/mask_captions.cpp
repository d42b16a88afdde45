/*
 * Builds a mask option's caption from the example address and the mask that option produces.
 */
#include "app/mask_captions.h"

namespace veilmark {

QString MaskOptionCaption(MaskMode mode) {
    return QStringLiteral("%1 becomes %2")
        .arg(QString::fromLatin1(kExampleAddress),
             QString::fromStdString(AnonEmail(kExampleAddress, mode)));
}

}  // namespace veilmark
