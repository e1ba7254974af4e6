// The main window of the fixture.
#pragma once
