// One-pole parameter smoother: state <- state * feedback + target * inputWeight.
// At construction it passes the target straight through.
#pragma once

struct OnePoleSmoother
{
  double inputWeight = 1.0;  // 1 - feedback
  double feedback = 0.0;
  double state = 0.0;

  // Returns the new state.
  double Advance(double target)
  {
    state = state * feedback + target * inputWeight;
    return state;
  }
};
