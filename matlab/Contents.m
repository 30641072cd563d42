% Superpixel plug-ins (spx-superpixels)
%
% Superpixels
%   korval  - Superpixels by greedy clustering of the pixel graph.
%   pimbrel - Superpixels grown from a seed grid with one priority queue.
%
% Measures
%   fennick - Distance of each pixel to the boundary of its superpixel.
%
% Building
%   build_mex - Compile the plug-ins for the MATLAB or Octave that runs it.
