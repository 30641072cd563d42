function build_mex(outdir)
%BUILD_MEX Compile the plug-ins with MATLAB's mex command.
%   BUILD_MEX compiles korval, pimbrel and fennick from the project's
%   sources into the current folder; BUILD_MEX(OUTDIR) into OUTDIR.
%   korval uses the 32-bit-dimension interface (-compatibleArrayDims),
%   pimbrel and fennick the 64-bit one of release 2017b (-R2017b). No
%   fused multiply-add contraction, so that results equal the other
%   builds bit for bit.
%
%   Example:
%     cd matlab; build_mex; addpath(pwd)
%
%   See also KORVAL, PIMBREL, FENNICK.
if nargin < 1
    outdir = pwd;
end
root = fileparts(fileparts(mfilename('fullpath')));
host = fullfile(root, 'host');
flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math', ...
         ['-I' host], '-outdir', outdir};
plugins = {'korval', '-compatibleArrayDims'; 'pimbrel', '-R2017b'; 'fennick', '-R2017b'};
for k = 1:size(plugins, 1)
    name = plugins{k, 1};
    folder = fullfile(root, name);
    core = dir(fullfile(folder, '*.cpp'));
    core = setdiff({core.name}, {'entry.cpp'});
    sources = [{fullfile(folder, 'entry.cpp')}, fullfile(folder, core), ...
               {fullfile(host, 'runtime_compat.cpp')}];
    fprintf('Building %s\n', name);
    mex(plugins{k, 2}, flags{:}, ['-I' folder], '-output', name, sources{:});
end
end
