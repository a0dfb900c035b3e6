// Replaced by the engine sources as they land.
