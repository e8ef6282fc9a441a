// Filled in with its plugins' panel.
'use strict';
