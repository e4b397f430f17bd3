// Bundled by build.sh into one script for QJSEngine. Exposes pmColorScheme(argb, dark): every
// Material dynamic colour role of the tonal-spot scheme for that seed, as unsigned ARGB numbers.
import { Hct, SchemeTonalSpot, MaterialDynamicColors } from '@material/material-color-utilities';

const roles = new MaterialDynamicColors().allColors;

globalThis.pmColorScheme = function (argb, dark) {
  const scheme = new SchemeTonalSpot(Hct.fromInt(argb >>> 0), !!dark, 0.0);
  const out = {};
  for (const role of roles)
    out[role.name] = role.getArgb(scheme) >>> 0;
  return out;
};
