// A pane of the fixture.
#pragma once
