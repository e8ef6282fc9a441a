"""Generator of the bus interface code from interface descriptions."""
