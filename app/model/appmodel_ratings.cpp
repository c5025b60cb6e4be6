#include "appmodel.h"

void AppModel::setRating(Stars stars, const std::optional<QString> &songID, bool toggle, bool record) { Q_UNUSED(stars) Q_UNUSED(songID) Q_UNUSED(toggle) Q_UNUSED(record) }
void AppModel::setRatingOfSelection(Stars stars) { Q_UNUSED(stars) }
void AppModel::writeRating(const QString &songID, qint64 rating, bool computed, const QString &actionName) { Q_UNUSED(songID) Q_UNUSED(rating) Q_UNUSED(computed) Q_UNUSED(actionName) }
void AppModel::applyRating(const QString &songID, qint64 rating, bool computed, const QString &actionName, bool registerUndo) { Q_UNUSED(songID) Q_UNUSED(rating) Q_UNUSED(computed) Q_UNUSED(actionName) Q_UNUSED(registerUndo) }
QCoro::Task<> AppModel::writeRatingBody(QString songID, Stars stars) { Q_UNUSED(songID) Q_UNUSED(stars) co_return; }
void AppModel::setFavourite(bool favourite, bool dislike, const std::optional<QString> &songID) { Q_UNUSED(favourite) Q_UNUSED(dislike) Q_UNUSED(songID) }
void AppModel::applyFavourite(bool favourite, bool dislike, const QString &songID, bool registerUndo) { Q_UNUSED(favourite) Q_UNUSED(dislike) Q_UNUSED(songID) Q_UNUSED(registerUndo) }
QCoro::Task<> AppModel::writeFavouriteBody(QString songID, bool favourite, bool dislike, bool previousFavourite, bool previousDislike) { Q_UNUSED(songID) Q_UNUSED(favourite) Q_UNUSED(dislike) Q_UNUSED(previousFavourite) Q_UNUSED(previousDislike) co_return; }
void AppModel::rateSong(int stars, const QString &songID) { Q_UNUSED(stars) Q_UNUSED(songID) }
void AppModel::rateSelection(int stars) { Q_UNUSED(stars) }
void AppModel::setFavouriteOf(bool favourite, bool dislike, const QString &songID) { Q_UNUSED(favourite) Q_UNUSED(dislike) Q_UNUSED(songID) }
