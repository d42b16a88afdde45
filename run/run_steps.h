#pragma once

#include "engine/error_report.h"
#include "run/mask_file.h"

namespace veilmark {

// The run's numbered steps, where a stop request ends a step without a report of its own.
class RunSteps {
public:
    explicit RunSteps(Reporter& reporter) : procedure_(origin::kStartRun, reporter) {}

    // True when the step completed: false after a reported failure or a stop. A failure that
    // the masking reported itself is not reported again.
    template <class Action>
    bool Step(int number, Action&& action) {
        bool stoppedHere = false;
        bool reportedHere = false;
        const bool done = procedure_.Step(number, [&] {
            try {
                action();
            } catch (const RunStopped&) {
                stoppedHere = true;
            } catch (const MaskingReported&) {
                reportedHere = true;
            }
        });
        stopped_ = stopped_ || stoppedHere;
        return done && !stoppedHere && !reportedHere;
    }

    bool Stopped() const { return stopped_; }
    void MarkStopped() { stopped_ = true; }

private:
    StepProcedure procedure_;
    bool stopped_ = false;
};

}  // namespace veilmark
