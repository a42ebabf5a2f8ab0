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
    QString name = EntryName.mid(start);
    if (name == "." || name == "..")
        return {};
    // The system would end the name at a zero, and so write another file than the one shown.
    return name.replace(QChar(0), u'_');
}
