"""The controls by the names a screen reader reads them by, on every platform."""

CONTROLS = {f"Temperaturgivare {i}": f"temp{i}" for i in range(8)} | {
    "Kontinuerlig drift": "CheckBox1", "Hastighet:": "TrackBar1", "Stega manuellt": "step_knapp"}
NAMES = {control: name for name, control in CONTROLS.items()}
