#pragma once

namespace tarnovela::dsp {

/// The result of a dear function of a control, worked out again only when the control moves. A control at rest then
/// costs nothing per sample, and the result is the very same.
template <typename Result, typename Argument = double> class Remembered {
public:
    template <typename Function> const Result& operator()(const Argument& argument, Function&& function) noexcept {
        if (!known || !(argument == lastArgument)) {
            result = function(argument);
            lastArgument = argument;
            known = true;
        }
        return result;
    }

    void forget() noexcept { known = false; }

private:
    Result result{};
    Argument lastArgument{};
    bool known = false;
};

} // namespace tarnovela::dsp
