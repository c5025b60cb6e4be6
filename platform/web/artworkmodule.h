#pragma once

#include "webmodule.h"

// Cover images: /artwork/<id>/<w>x<h>bb.png gives a PNG of that size (at most 1200
// pixels a side) in colours drawn from the id.
class ArtworkModule : public WebModule
{
    Q_OBJECT
public:
    enum class Failure {
        notAnImage, // a 200 answer whose body is an HTML page
        notFound, // 404 with an HTML page
        huge, // a body of 20 MB
    };
    Q_ENUM(Failure)

    explicit ArtworkModule(QObject *parent = nullptr);
    void setFailure(Failure failure, int times = 1);

protected:
    WebAnswer answer(const WebRequest &request) override;
};
