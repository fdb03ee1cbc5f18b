// Hiding and exposure and the transport capacity of the current flow state over every cell and
// class, from the module state; and a start at equilibrium concentration.
#pragma once
#include "sediment/sed_lundkemo.hpp"

namespace tav {

// varsigma by the hiding formula in force (none without one).
void sed_hiding_update();
// CtstarP and rsk (and, for LUND-KEMO, the mixing coefficient and reference concentration) by the
// capacity formula, with the hiding factors where a hiding formula is in force. With
// wave_transport, LUND-KEMO also gives the wave-induced transport of the step (qwave), with the
// breaking fraction break_prob of the wave forcing (the step record's).
void sed_capacity_update(bool wave_transport, SedBreakProbFn break_prob);
// Both, without the wave-induced transport.
void sed_capacity_all();
// Concentrations at equilibrium with the bed: Ctkstar = CtstarP times the mixing-layer fraction,
// and Ctk, Ctk1 = Ctkstar, after sed_capacity_all.
void sed_equilibrium_start();

}  // namespace tav
