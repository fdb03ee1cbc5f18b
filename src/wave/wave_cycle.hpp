// One spectrum cycle of the wave model: the per-pass reset of the working storage, the record of
// the spectrum file, the calm cycle that needs no march, and the preparation of the incident
// spectrum for the march; with iview on, two half-plane passes per cycle.
#pragma once

namespace tav {

// Runs one cycle (counting itms). False when the spectrum file ended: at the stamp line of a
// record, or inside its energies; the caller ends the run.
bool wave_cycle();

}  // namespace tav
