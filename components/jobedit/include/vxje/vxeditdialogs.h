#pragma once
// The questions the editing operations ask. The program answers them with its dialogs, tests
// with a script; without either every question is cancelled. Each question gets the command's
// name as its title and the job's display units, and answers false for Cancel. Lengths are
// nanometres, angles degrees counter-clockwise.

#include <QString>
#include <QStringList>

#include <deque>
#include <variant>

#include "vxdb/vxgeometry.h"

struct VXArrayAnswer {
    int rows = 1;
    int columns = 1;
    int32_t pitchX = 0; // between columns
    int32_t pitchY = 0; // between rows
};

// Which objects Filter Selection marks or unmarks.
struct VXMarkFilter {
    QString layers;          // a layer-group text; empty: every editable layer
    bool points = true;      // pads, holes, parts
    bool lines = true;       // traces, routs, arcs, polygons
    QString toolCodes;       // tool select codes such as "10-20,31"; empty: any
    QString netCodes;        // net codes in the same form; empty: any
    bool mark = true;        // mark, else unmark
};

class IVXEditDialogs {
public:
    virtual ~IVXEditDialogs() = default;
    // Each value holds the default shown and receives the answer.
    virtual bool AskOffset(const QString& title, int units, CVXPoint* offset) = 0;
    // Coordinates relative to the user origin.
    virtual bool AskCoordinate(const QString& title, int units, CVXPoint* point) = 0;
    virtual bool AskAngleDistance(const QString& title, int units, double* degrees, int32_t* distance) = 0;
    virtual bool AskRotation(const QString& title, int units, double* degrees) = 0;
    virtual bool AskScale(const QString& title, int units, double* factor) = 0;
    virtual bool AskArray(const QString& title, int units, VXArrayAnswer* array) = 0;
    virtual bool AskRect(const QString& title, int units, CVXRect* rect) = 0;
    virtual bool AskPoint(const QString& title, int units, CVXPoint* point) = 0;
    virtual bool AskMarkFilter(const QString& title, int units, VXMarkFilter* filter) = 0;
};

// Cancels every question.
class VXCancelEditDialogs : public IVXEditDialogs {
public:
    bool AskOffset(const QString&, int, CVXPoint*) override { return false; }
    bool AskCoordinate(const QString&, int, CVXPoint*) override { return false; }
    bool AskAngleDistance(const QString&, int, double*, int32_t*) override { return false; }
    bool AskRotation(const QString&, int, double*) override { return false; }
    bool AskScale(const QString&, int, double*) override { return false; }
    bool AskArray(const QString&, int, VXArrayAnswer*) override { return false; }
    bool AskRect(const QString&, int, CVXRect*) override { return false; }
    bool AskPoint(const QString&, int, CVXPoint*) override { return false; }
    bool AskMarkFilter(const QString&, int, VXMarkFilter*) override { return false; }
};

// Answers from a queue and logs every question as "AskOffset: <title>". A question whose next
// answer is of another kind, or that finds the queue empty, is cancelled and counted as
// unscripted, which tests assert against.
class VXScriptedEditDialogs : public IVXEditDialogs {
public:
    struct AngleDistance {
        double degrees;
        int32_t distance;
    };
    struct Cancel {};
    struct Rotation {
        double degrees;
    };
    struct Scale {
        double factor;
    };
    struct Offset {
        CVXPoint value;
    };
    struct Coordinate {
        CVXPoint value;
    };
    struct Point {
        CVXPoint value;
    };
    using Answer = std::variant<Cancel, Offset, Coordinate, AngleDistance, Rotation, Scale, VXArrayAnswer, CVXRect,
                                Point, VXMarkFilter>;

    void Push(const Answer& a) { m_answers.push_back(a); }
    void AnswerOffset(CVXPoint p) { Push(Offset{p}); }
    void AnswerCoordinate(CVXPoint p) { Push(Coordinate{p}); }
    void AnswerAngleDistance(double degrees, int32_t distance) { Push(AngleDistance{degrees, distance}); }
    void AnswerRotation(double degrees) { Push(Rotation{degrees}); }
    void AnswerScale(double factor) { Push(Scale{factor}); }
    void AnswerArray(const VXArrayAnswer& a) { Push(a); }
    void AnswerRect(const CVXRect& r) { Push(r); }
    void AnswerPoint(CVXPoint p) { Push(Point{p}); }
    void AnswerMarkFilter(const VXMarkFilter& f) { Push(f); }
    // The next question, whatever it is, is cancelled.
    void AnswerCancel() { Push(Cancel{}); }

    bool AskOffset(const QString& title, int units, CVXPoint* offset) override;
    bool AskCoordinate(const QString& title, int units, CVXPoint* point) override;
    bool AskAngleDistance(const QString& title, int units, double* degrees, int32_t* distance) override;
    bool AskRotation(const QString& title, int units, double* degrees) override;
    bool AskScale(const QString& title, int units, double* factor) override;
    bool AskArray(const QString& title, int units, VXArrayAnswer* array) override;
    bool AskRect(const QString& title, int units, CVXRect* rect) override;
    bool AskPoint(const QString& title, int units, CVXPoint* point) override;
    bool AskMarkFilter(const QString& title, int units, VXMarkFilter* filter) override;

    const QStringList& Log() const { return m_log; }
    int Unscripted() const { return m_unscripted; }
    bool AllAnswersUsed() const { return m_answers.empty(); }
    // The defaults the questions showed, in order (rectangles and points as "l,t,r,b", "x,y").
    const QStringList& Defaults() const { return m_defaults; }
    void Clear();

private:
    template <class T>
    const T* Next(const char* question, const QString& title, const QString& shown);
    template <class T, class Out, class Assign>
    bool Take(const char* question, const QString& title, const QString& shown, Out* out, Assign assign);

    std::deque<Answer> m_answers;
    QStringList m_log;
    QStringList m_defaults;
    int m_unscripted = 0;
    Answer m_taken;
};
