#include "SaveAsName.h"

QString SaveAsName(const QString& EntryName) {
    qsizetype start = 0;
    for (qsizetype i = EntryName.size(); i-- > 0;) {
        const QChar c = EntryName[i];
        if (c == u'\\' || c == u':' || c == u'/') {
            start = i + 1;
            break;
        }
    }
    const QString name = EntryName.mid(start);
    return (name == "." || name == "..") ? QString() : name;
}
