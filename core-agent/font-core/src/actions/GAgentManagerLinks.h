#pragma once

// Gives the interfaces through which lower layers reach the managers above
// them (start-up activation, start-up managers, library services, intake
// services) the agent's real managers, and installs the font-server client
// when a service is configured. Called once, before the tasks start.
void InstallAgentManagerLinks();
