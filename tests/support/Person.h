// A person at the screen for tests of modal loops: what the person does runs
// every 10 ms inside whatever loop is running (a box, a dialog, a menu), from
// the object's making until it goes.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace testsupport {

class Person {
public:
    explicit Person(std::function<void()> act)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, std::move(act));
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace testsupport
