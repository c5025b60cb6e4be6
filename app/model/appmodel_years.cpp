#include "appmodel.h"

QCoro::Task<std::optional<QString>> AppModel::saveOriginalYear(int year, QString songID) { Q_UNUSED(year) Q_UNUSED(songID) co_return std::nullopt; }
void AppModel::yearSaved(const Track &changed, const QString &field) { Q_UNUSED(changed) Q_UNUSED(field) }
void AppModel::saveYearQuestions(const QSet<QString> &ids) { Q_UNUSED(ids) }
QCoro::Task<> AppModel::saveQuestionsBody(QList<YearQuestion> questions) { Q_UNUSED(questions) co_return; }
void AppModel::dismissYearQuestions(const QSet<QString> &ids) { Q_UNUSED(ids) }
void AppModel::answerYearQuestions(bool save, bool all) { Q_UNUSED(save) Q_UNUSED(all) }
void AppModel::saveYearQuestionsNow(const QStringList &ids) { Q_UNUSED(ids) }
void AppModel::dismissYearQuestionsNow(const QStringList &ids) { Q_UNUSED(ids) }
