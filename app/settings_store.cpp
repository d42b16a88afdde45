#include "app/settings_store.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace veilmark {
namespace {

QSettings Store() {
    return QSettings(QStringLiteral("Quorrel"), QStringLiteral("Veilmark"));
}

}  // namespace

QString SettingsStore::Get(const QString& key, const QString& defaultValue) const {
    const QVariant value = Store().value(key);
    if (!value.isValid()) {
        return defaultValue;
    }
    // A value edited by hand with an unquoted comma reads back as a list; it was one text.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

void SettingsStore::Save(const QString& key, const QString& value) {
    QSettings store = Store();
    store.setValue(key, value);
    // Written through at once, so that a crash or a second copy of the program sees it.
    store.sync();
}

}  // namespace veilmark
